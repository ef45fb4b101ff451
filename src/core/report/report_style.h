#pragma once

#include <string_view>

namespace qeb {

inline constexpr std::string_view kReportStyle = R"css(
:root { --ink: #1c2330; --muted: #5d6778; --rule: #d9dee6; --wash: #f4f6f9; }
* { box-sizing: border-box; print-color-adjust: exact; -webkit-print-color-adjust: exact; }
body { max-width: 860px; margin: 0 auto; padding: 48px 32px; background: #fff; color: var(--ink);
       font: 15px/1.5 system-ui, "Segoe UI", Helvetica, Arial, sans-serif; overflow-wrap: anywhere; }
header { border-bottom: 2px solid var(--ink); padding-bottom: 14px; }
h1 { margin: 0 0 8px; font-size: 30px; line-height: 1.2; }
h2 { margin: 36px 0 10px; font-size: 19px; break-after: avoid; }
h3 { margin: 22px 0 6px; font-size: 15px; break-after: avoid; }
.meta { display: flex; flex-wrap: wrap; gap: 4px 32px; }
.meta b { margin-right: 6px; color: var(--muted); font-weight: 400; }
.pass { color: #17663a; background: #e5f5ea; }
.fail { color: #a51d24; background: #fdeaea; }
.nodata { color: #7a5600; background: #fdf3d9; }
.verdict { margin: 22px 0 0; padding: 12px 18px; border-left: 6px solid; font-size: 24px; font-weight: 700;
           letter-spacing: .06em; }
.badge { margin-left: 10px; padding: 2px 9px; border-radius: 4px; font-size: 13px; vertical-align: 2px; }
table { width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
tr, figure, footer, .note, .facts { break-inside: avoid; }
th, td { padding: 6px 10px; border-bottom: 1px solid var(--rule); text-align: left; vertical-align: top; }
th { color: var(--muted); font-weight: 400; }
.facts th { width: 34%; }
.punch thead { background: var(--wash); }
.punch :is(th, td):not(:first-child) { text-align: right; }
.punch td:first-child { font-weight: 700; }
.figures { display: grid; grid-template-columns: 1fr 1fr; gap: 16px; }
figure { margin: 0; }
img { display: block; width: 100%; border-radius: 4px; }
figcaption, .aside, footer { color: var(--muted); font-size: 13px; }
figcaption { margin-top: 4px; }
.note { margin: 22px 0 0; padding: 12px 16px; background: var(--wash); white-space: pre-line; }
footer { margin-top: 44px; border-top: 1px solid var(--rule); }
footer h2 { margin-top: 16px; color: var(--ink); font-size: 15px; }
pre { margin: 0; color: var(--ink); font: 12px/1.55 ui-monospace, Consolas, monospace; white-space: pre-wrap; }
@page { margin: 18mm; }
@media print { body { max-width: none; padding: 0; font-size: 10.5pt; } }
)css";

}  // namespace qeb
