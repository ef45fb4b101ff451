#include "app/analysis/density.h"
#include "app/app_fixture.h"
#include "app/view/view.h"

namespace qeb {
namespace {

using Analysing = test::AppTest;

// Whether a survey is wide enough to be analysed in tiles is a question of its plan, the one that the Up axis makes
// level: a copy stored with another axis up is tiled as the survey itself.
TEST_F(Analysing, AWideSurveyIsTiledWhicheverAxisItStoresAsUp) {
  // 2,250,000 points over 450 m by 450 m, where the rule wants more than 2,000,000 over 135,000 m².
  constexpr size_t kSide = 1500;
  const auto survey = [](size_t i) { return Vec3(0.3f * (i % kSide), 0.3f * (i / kSide), 0.1f * (i % 7)); };
  for (const UpAxis up : {UpAxis::Z, UpAxis::Y, UpAxis::X}) {
    SCOPED_TRACE(static_cast<int>(up));
    install(test::make_cloud(kSide * kSide, [&](size_t i) { return to_data(up, survey(i)); }));
    set_up_axis(app, up);
    EXPECT_TRUE(analyses_in_tiles(app));
    if (up != UpAxis::Z) {
      set_up_axis(app, UpAxis::Z);
      EXPECT_FALSE(analyses_in_tiles(app)) << "seen Z up, the copy stands on its edge";
    }
  }
}

}  // namespace
}  // namespace qeb
