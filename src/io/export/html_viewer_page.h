#pragma once

// The fixed parts of the single-file viewer.

#include <string_view>

namespace qeb::viewer_page {

inline constexpr std::string_view kHead = R"html(<!doctype html>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
)html";

inline constexpr std::string_view kStyle = R"html(<style>
html, body { margin: 0; height: 100%; overflow: hidden; }
body { background: #111317; color: #e8ecf2; font: 13px/1.5 system-ui, sans-serif; }
canvas { display: block; width: 100%; height: 100%; cursor: grab; touch-action: none; }
canvas:active { cursor: grabbing; }
#hud { position: fixed; left: 16px; top: 14px; pointer-events: none; }
#hud b { display: block; font-size: 15px; font-weight: 600; }
#hud span { color: #9aa3b2; font-size: 11.5px; }
#help { position: fixed; right: 16px; bottom: 14px; color: #9aa3b2; font-size: 11px; text-align: right; }
#err { position: fixed; inset: 0; display: none; place-content: center; padding: 40px; text-align: center; }
#err span { color: #9aa3b2; }
</style>
)html";

// Takes the escaped title.
inline constexpr std::string_view kBody = R"html(<body>
<canvas id="c"></canvas>
<div id="hud"><b>{}</b><span id="meta"></span></div>
<div id="help">drag to orbit · wheel to zoom · shift-drag to pan</div>
<div id="err"><b>WebGL2 is not available in this browser.</b>
<span>The data is still inside this file; a current browser will show it.</span></div>
)html";

// Follows the definitions of N, MN, EX, O, XYZ and RGB.
inline constexpr std::string_view kScript = R"js(
function decode(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return new Uint16Array(bytes.buffer);
}

const VERTEX_SHADER = `#version 300 es
uniform mat4 mvp;
uniform float ps;
in vec3 position;
in vec3 colour;
out vec3 shade;
void main() {
  gl_Position = mvp * vec4(position, 1.0);
  gl_PointSize = max(1.0, ps / max(0.001, gl_Position.w));
  shade = colour;
}`;

const FRAGMENT_SHADER = `#version 300 es
precision mediump float;
in vec3 shade;
out vec4 pixel;
void main() {
  if (length(gl_PointCoord - 0.5) > 0.5) discard;
  pixel = vec4(shade, 1.0);
}`;

const HALF_FOV = 0.5;
const R = 0.75 * Math.max(...EX);
const camera = { yaw: 0.7, pitch: 0.5, distance: 2.4 * R, pan: [0, 0, 0] };

function createProgram(gl) {
  const program = gl.createProgram();
  for (const [kind, source] of [[gl.VERTEX_SHADER, VERTEX_SHADER], [gl.FRAGMENT_SHADER, FRAGMENT_SHADER]]) {
    const shader = gl.createShader(kind);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    gl.attachShader(program, shader);
  }
  gl.linkProgram(program);
  gl.useProgram(program);
  return program;
}

function uploadPoints(gl, program) {
  const position = new Float32Array(3 * N);
  const colour = new Float32Array(3 * N);
  for (let i = 0; i < N; i++) {
    for (let axis = 0; axis < 3; axis++) position[3 * i + axis] = MN[axis] + XYZ[3 * i + axis] / 65535 * EX[axis];
    colour[3 * i] = (RGB[i] >> 11 & 31) / 31;
    colour[3 * i + 1] = (RGB[i] >> 5 & 63) / 63;
    colour[3 * i + 2] = (RGB[i] & 31) / 31;
  }
  for (const [name, values] of Object.entries({ position, colour })) {
    const location = gl.getAttribLocation(program, name);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, values, gl.STATIC_DRAW);
    gl.enableVertexAttribArray(location);
    gl.vertexAttribPointer(location, 3, gl.FLOAT, false, 0, 0);
  }
}

// Row by row.
function viewProjection(aspect) {
  const { yaw, pitch, distance, pan } = camera;
  const back = [Math.cos(pitch) * Math.sin(yaw), Math.cos(pitch) * Math.cos(yaw), Math.sin(pitch)];
  const right = [-Math.cos(yaw), Math.sin(yaw), 0];
  const up = [-Math.sin(pitch) * Math.sin(yaw), -Math.sin(pitch) * Math.cos(yaw), Math.cos(pitch)];
  const eye = back.map((toEye, axis) => MN[axis] + EX[axis] / 2 + pan[axis] + distance * toEye);
  const row = (direction, scale, offset = 0) => [
    ...direction.map(part => scale * part),
    offset - scale * direction.reduce((sum, part, axis) => sum + part * eye[axis], 0),
  ];

  const focal = 1 / Math.tan(HALF_FOV);
  const near = Math.max(0.001 * R, 0.005 * distance);
  const far = distance + 4 * R;
  return [
    ...row(right, focal / aspect),
    ...row(up, focal),
    ...row(back, (far + near) / (near - far), 2 * far * near / (near - far)),
    ...row(back, -1),
  ];
}

function draw(gl, program) {
  const canvas = gl.canvas;
  const width = Math.trunc(canvas.clientWidth * devicePixelRatio);
  const height = Math.trunc(canvas.clientHeight * devicePixelRatio);
  if (canvas.width !== width || canvas.height !== height) Object.assign(canvas, { width, height });
  gl.viewport(0, 0, width, height);
  gl.enable(gl.DEPTH_TEST);
  gl.clearColor(0.067, 0.075, 0.09, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.uniformMatrix4fv(gl.getUniformLocation(program, "mvp"), true, viewProjection(width / height));
  gl.uniform1f(gl.getUniformLocation(program, "ps"), R / 160 * height / 2 / Math.tan(HALF_FOV));
  gl.drawArrays(gl.POINTS, 0, N);
}

function orbit(dx, dy) {
  camera.yaw -= 0.006 * dx;
  camera.pitch = Math.min(1.5, Math.max(-1.5, camera.pitch + 0.006 * dy));
}

function pan(dx, dy) {
  const step = 0.0015 * camera.distance;
  camera.pan[0] -= dx * step * Math.cos(camera.yaw);
  camera.pan[1] += dx * step * Math.sin(camera.yaw);
  camera.pan[2] += dy * step;
}

function listen(canvas, redraw) {
  let last = null;
  canvas.onpointerdown = event => {
    last = event;
    canvas.setPointerCapture(event.pointerId);
  };
  canvas.onpointerup = canvas.onpointercancel = () => last = null;
  canvas.onpointermove = event => {
    if (!last) return;
    (event.shiftKey ? pan : orbit)(event.clientX - last.clientX, event.clientY - last.clientY);
    last = event;
    redraw();
  };
  canvas.addEventListener("wheel", event => {
    event.preventDefault();
    camera.distance *= Math.exp(0.0012 * event.deltaY);
    redraw();
  }, { passive: false });
  addEventListener("resize", redraw);
}

document.getElementById("meta").textContent = N.toLocaleString() + " points";
const gl = document.getElementById("c").getContext("webgl2", { antialias: true });
if (gl) {
  const program = createProgram(gl);
  uploadPoints(gl, program);
  listen(gl.canvas, () => draw(gl, program));
  draw(gl, program);
} else {
  document.getElementById("err").style.display = "grid";
}
)js";

}  // namespace qeb::viewer_page
