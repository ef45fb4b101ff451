#include "io/step/step.h"

#include <gmock/gmock.h>

#include "base/text.h"
#include "support/meshes.h"
#include "support/support.h"

namespace qeb {
namespace {

// The corner of a cube of 100 centimetres.
constexpr std::string_view kTetrahedron = R"(ISO-10303-21;
HEADER;
FILE_DESCRIPTION(('Not in .MILLI. metres'),'2;1');
FILE_NAME('','',(''),(''),'','','');
FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));
ENDSEC;
DATA;
#1=CARTESIAN_POINT('',(0.,0.,0.)); #2=CARTESIAN_POINT('',(100.,0.,0.));
#3=CARTESIAN_POINT('',(0.,100.,0.)); #4=CARTESIAN_POINT('',(0.,0.,100.));
#10=POLY_LOOP('',(#1,#3,#2)); #11=FACE_OUTER_BOUND('',#10,.T.); #12=FACE_SURFACE('',(#11),#13,.T.);
#13=PLANE('',#14); #14=AXIS2_PLACEMENT_3D('',#1,#15,$); #15=DIRECTION('',(0.,0.,-1.));
#20=POLY_LOOP('',(#1,#2,#4)); #21=FACE_OUTER_BOUND('',#20,.T.); #22=FACE_SURFACE('',(#21),#23,.F.);
#23=PLANE('',#24); #24=AXIS2_PLACEMENT_3D('',#1,#25,$); #25=DIRECTION('',(0.,1.,0.));
#30=POLY_LOOP('',(#1,#4,#3)); #31=FACE_OUTER_BOUND('',#30,.T.); #32=FACE_SURFACE('',(#31),#33,.T.);
#33=PLANE('',#34); #34=AXIS2_PLACEMENT_3D('',#1,#35,$); #35=DIRECTION('',(-1.,0.,0.));
#40=POLY_LOOP('',(#2,#3,#4)); #41=FACE_OUTER_BOUND('',#40,.T.); #42=FACE_SURFACE('',(#41),#43,.F.);
#43=PLANE('',#44); #44=AXIS2_PLACEMENT_3D('',#2,#45,$); #45=DIRECTION('',(-1.,-1.,-1.));
#50=CLOSED_SHELL('',(#12,#22,#32,#42)); #51=FACETED_BREP('',#50);
#60=(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.CENTI.,.METRE.));
#61=(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNIT_ASSIGNED_CONTEXT((#60)) REPRESENTATION_CONTEXT('',''));
#62=FACETED_BREP_SHAPE_REPRESENTATION('',(#51),#61);
#70=APPLICATION_CONTEXT(''); #71=PRODUCT_CONTEXT('',#70,''); #72=PRODUCT('','','',(#71));
#73=PRODUCT_DEFINITION_FORMATION('','',#72); #74=PRODUCT_DEFINITION_CONTEXT('',#70,'');
#75=PRODUCT_DEFINITION('','',#73,#74); #76=PRODUCT_DEFINITION_SHAPE('','',#75);
#77=SHAPE_DEFINITION_REPRESENTATION(#76,#62);
ENDSEC;
END-ISO-10303-21;
)";

Result<MeshData> load(std::string_view text) {
  const test::TempDir folder;
  Progress progress;
  return load_step(folder.write("model.step", text), progress);
}

std::string tetrahedron_with(std::string_view from, std::string_view to) { return replace_all(kTetrahedron, from, to); }

std::string tetrahedron_without(std::string_view first, std::string_view next) {
  const size_t start = kTetrahedron.find(first);
  return std::string(kTetrahedron).erase(start, kTetrahedron.find(next, start) - start);
}

TEST(Step, TheDeclaredUnitBecomesMetres) {
  const std::pair<std::string, double> cases[] = {{std::string(kTetrahedron), 1},
                                                  {tetrahedron_with(".CENTI.", ".MILLI."), 0.1},
                                                  {tetrahedron_with(".CENTI.", "$"), 100},
                                                  {tetrahedron_without("#70=", "ENDSEC"), 1}};
  for (const auto& [text, edge] : cases) {
    const MeshData mesh = test::must(load(text));
    EXPECT_NEAR(test::signed_volume(mesh) / std::pow(edge, 3), 1.0 / 6, 1e-6);
    EXPECT_NEAR(mesh.origin.x / edge, 0.5, 1e-9);
    EXPECT_EQ(mesh.colors.front(), Rgba8(178, 183, 189, 255));
  }
}

TEST(Step, UnusableFilesSayWhy) {
  const std::pair<std::string, std::string_view> cases[] = {
      {"\xFF", "reading STEP file"},
      {"A shopping list", "syntax"},
      {std::string(kTetrahedron.substr(0, 700)), "syntax"},
      {tetrahedron_without("DATA;", "END-ISO"), "STEP file has no DATA section"},
      {tetrahedron_without("#10=", "ENDSEC"), "STEP file contains no shells"},
      {tetrahedron_with("CLOSED_SHELL('',(#12,#22,#32,#42))", "ORIENTED_CLOSED_SHELL('',*,#50,.T.)"), "wraps itself"},
      {tetrahedron_with("100.", "0."), "STEP parsed but produced no triangles"},
  };
  for (const auto& [text, message] : cases) EXPECT_THAT(test::error_of(load(text)), testing::HasSubstr(message));
}

// Whatever these do to the library, the reader comes back, and any mesh that it brings is sound.
TEST(Step, HostileFilesDoNoHarm) {
  const std::string cases[] = {
      tetrahedron_with("100.", "1.E999"),
      tetrahedron_with("(#12,#22,#32,#42)", std::string(100'000, '(') + std::string(100'000, ')')),
      tetrahedron_with("(#12,#22,#32,#42)", "(#50,#4294967297)"),
      tetrahedron_with("POLY_LOOP('',(#1,#3,#2))", "POLY_LOOP('',(#15,$))"),
      tetrahedron_with("(#51),#61);", "(#51,#63),#61); #63=MAPPED_ITEM('',#64,#14); #64=REPRESENTATION_MAP(#14,#62);"),
  };
  for (const std::string& text : cases) {
    const auto mesh = load(text);
    EXPECT_TRUE(mesh ? mesh->bounds().finite() && is_finite(mesh->origin) : !mesh.error().chain().empty());
  }
}

}  // namespace
}  // namespace qeb
