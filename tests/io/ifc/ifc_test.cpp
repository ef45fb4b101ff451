#include "io/ifc/ifc.h"

#include <gmock/gmock.h>

#include <chrono>
#include <map>

#include "base/text.h"
#include "io/ifc/attributes.h"
#include "io/ifc/polygon.h"
#include "support/meshes.h"
#include "support/support.h"

namespace qeb {
namespace {

using testing::HasSubstr;

std::string exchange_file(std::string_view instances) {
  return fmt::format("\nISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n{}\nENDSEC;\nEND-ISO-10303-21;\n", instances);
}

Result<MeshData> load(std::string_view text) {
  const test::TempDir folder;
  Progress progress;
  return load_ifc(folder.write("model.ifc", text), progress);
}

// In millimetres, on a site at x = EAST whose storey lies 1 m up and is turned a quarter turn.
constexpr std::string_view kBuilding = R"(
#1=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.); /* Not the project's unit. #3=IFCWALL(); */
#2=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.); #3=IFCUNITASSIGNMENT((#2)); #4=IFCPROJECT('It''s (ours',$,$,#3);
#5=IFCDIRECTION((0.,0.,2.)); #6=IFCDIRECTION((0.,1.,0.));
#10=IFCCARTESIANPOINT((EAST,0.,0.)); #11=IFCAXIS2PLACEMENT3D(#10,$,$); #12=IFCLOCALPLACEMENT($,#11);
#13=IFCCARTESIANPOINT((0.,0.,1.E3)); #14=IFCAXIS2PLACEMENT3D(#13,#5,#6); #15=IFCLOCALPLACEMENT(#12,#14);

/* A wall of 4 x 0.2 x 3 m under a roof that falls from 3 m to 2 m; its axis is no part of its body. */
#20=IFCCARTESIANPOINT((2000.,100.)); #21=IFCAXIS2PLACEMENT2D(#20,$); #22=IFCRECTANGLEPROFILEDEF(.AREA.,$,#21,4000.,200.);
#23=IFCEXTRUDEDAREASOLID(#22,$,#5,IFCLENGTHMEASURE(5000.));
#24=IFCCARTESIANPOINT((0.,0.,3000.)); #25=IFCDIRECTION((-1.,0.,-4.)); #26=IFCAXIS2PLACEMENT3D(#24,#25,$);
#27=IFCPLANE(#26); #28=IFCHALFSPACESOLID(#27,.T.); #29=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#23,#28);
#30=IFCSHAPEREPRESENTATION($,'Body',$,(#29)); #31=IFCSHAPEREPRESENTATION($,'Axis',$,(#23));
#32=IFCPRODUCTDEFINITIONSHAPE($,$,(#31,#30)); #33 = IFCWALL ('',$,$,$,$,#15,#32) ;

/* An I-beam, mapped to twice its size 5 m along the storey and styled through its mapping. */
#40=IFCISHAPEPROFILEDEF(.AREA.,$,$,100.,200.,10.,20.); #41=IFCEXTRUDEDAREASOLID(#40,$,#5,1000.);
#42=IFCSHAPEREPRESENTATION($,'Body',$,(#41)); #43=IFCREPRESENTATIONMAP($,#42);
#44=IFCCARTESIANPOINT((5000.,0.,0.)); #45=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#44,2.,$); #46=IFCMAPPEDITEM(#43,#45);
#47=IFCSHAPEREPRESENTATION($,'Other',$,(#46)); #48=IFCPRODUCTDEFINITIONSHAPE($,$,(#47)); #49=IFCBEAM('',$,$,$,$,#15,#48);
#50=IFCCOLOURRGB($,0.5,1.2,-0.1); #51=IFCSURFACESTYLERENDERING(#50,0.9); #52=IFCSURFACESTYLE($,.BOTH.,(#53,#51));
#53=IFCPRESENTATIONSTYLEASSIGNMENT((#52)); #54=IFCSTYLEDITEM(#46,(#53),$);

/* An L-shaped slab of 3 square metres, as a face with a plain bound, starting where a fan would cover its notch. */
#60=IFCCARTESIANPOINT((2000.,1000.)); #61=IFCCARTESIANPOINT((1000.,1000.)); #62=IFCCARTESIANPOINT((1000.,2000.));
#63=IFCCARTESIANPOINT((0.,2000.)); #64=IFCCARTESIANPOINT((0.,0.)); #65=IFCCARTESIANPOINT((2000.,0.));
#66=IFCPOLYLOOP((#60,#61,#62,#63,#64,#65)); #67=IFCFACEBOUND(#66,.T.); #68=IFCFACE((#67)); #69=IFCCLOSEDSHELL((#68));
#70=IFCFACETEDBREP(#69); #71=IFCSHAPEREPRESENTATION($,'Body',$,(#70)); #72=IFCPRODUCTDEFINITIONSHAPE($,$,(#71));
#73=IFCSLAB('',$,$,$,$,#15,#72);

/* A door of one valid triangle. */
#80=IFCCARTESIANPOINTLIST3D(((0.,0.,0.),(1000.,0.,0.),(0.,0.,2001.),(1E999,5.,7.)));
#81=IFCTRIANGULATEDFACESET(#80,((0.,1.,0.)),$,((1,2,3),(1,2,5),(0,1,2),(1,2),(1,3,4)),$);
#82=IFCSHAPEREPRESENTATION($,'Body',$,(#81)); #83=IFCPRODUCTDEFINITIONSHAPE($,$,(#82)); #84=IFCDOOR('',$,$,$,$,#12,#83);
)";

TEST(Ifc, ABuildingKeepsItsShapeAndColoursAnywhere) {
  const std::map<uint32_t, double> area_by_colour{
      {pack_color(232, 228, 220), 2 * 10 + 0.2 * (3 + 2 + 4)},
      {pack_color(127, 255, 0, 60), 4 * (0.78 + 2 * 0.0056)},
      {pack_color(185, 178, 166), 3},
      {pack_color(176, 138, 96), 1.0005},
  };
  for (const double east : {0.0, 2'500'000.123}) {
    const MeshData mesh =
        test::must(load(exchange_file(replace_all(kBuilding, "EAST", shortest_decimal(east * 1000)))));
    EXPECT_LT(glm::distance(mesh.world_position(mesh.bounds_min), DVec3(east - 2, 0, 0)), 1e-5);
    EXPECT_LT(glm::distance(mesh.world_position(mesh.bounds_max), DVec3(east + 1, 5.1, 4)), 1e-5);

    std::map<uint32_t, double> measured;
    const auto areas = triangle_areas(mesh);
    for (size_t i = 0; i < areas.size(); ++i) measured[std::bit_cast<uint32_t>(mesh.colors[3 * i])] += areas[i];
    EXPECT_EQ(measured.size(), area_by_colour.size());
    for (const auto& [colour, area] : area_by_colour) EXPECT_NEAR(measured[colour], area, 1e-4) << std::hex << colour;
  }
}

// A proxy whose body is one item, in metres, with further representations.
std::string proxy_of(std::string_view item, std::string_view more_representations = "") {
  return exchange_file(fmt::format(R"(
#1=IFCSHAPEREPRESENTATION($,'Body',$,(#2)); #3=IFCPRODUCTDEFINITIONSHAPE($,$,(#1{}));
#4=IFCBUILDINGELEMENTPROXY('',$,$,$,$,$,#3); #2={})",
                                   more_representations, item));
}

// Of IFCPOLYLOOPs and IFCPOLYLINEs from #100 on.
constexpr std::string_view kSquares = R"(
#100=IFCCARTESIANPOINT((0.,0.,0.)); #101=IFCCARTESIANPOINT((2.,0.,0.)); #102=IFCCARTESIANPOINT((2.,2.,0.));
#103=IFCCARTESIANPOINT((0.,2.,0.)); #104=IFCCARTESIANPOINT((0.5,0.5,0.)); #105=IFCCARTESIANPOINT((1.5,0.5,0.));
#106=IFCCARTESIANPOINT((1.5,1.5,0.)); #107=IFCCARTESIANPOINT((0.5,1.5,0.));
#110=IFCPOLYLOOP((#100,#101,#102,#103)); #111=IFCPOLYLOOP((#104,#105,#106,#107));
#112=IFCPOLYLINE((#100,#101,#102,#103,#100)); #113=IFCPOLYLINE((#104,#105,#106,#107));)";

TEST(Ifc, NothingIsCountedTwiceNorFilledAcrossAHole) {
  const std::string unit_box =
      "IFCEXTRUDEDAREASOLID(#5,$,$,1.); #5=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,1.,1.); #6=IFCSHAPEREPRESENTATION($,"
      "'Body',$,(#2)); #7=IFCREPRESENTATIONMAP($,#6); #8=IFCCARTESIANPOINT((0.,0.,0.));";
  const auto mapped = [&](std::string_view scales) {
    return fmt::format("IFCMAPPEDITEM(#7,#9); #9=IFCCARTESIANTRANSFORMATIONOPERATOR3DNONUNIFORM($,$,#8,{}); #20={}",
                       scales, unit_box);
  };
  // Solids face outward, so that their signed volume is their volume.
  const std::tuple<std::string, double, double> kCases[] = {
      {replace_all(mapped("0.5,$,0.5,1."), "(#2)", "(#20)"), 2 * 0.25 + 4 * 0.5, 0.25},
      {replace_all(mapped("2.,$,$,0.5"), "(#2)", "(#20)"), 2 * 4 + 4 * 2 * 0.5, 2},
      {"IFCFACETEDBREP(#9); #9=IFCCLOSEDSHELL((#8,#10)); #8=IFCFACE((#5,#6)); #5=IFCFACEOUTERBOUND(#110,.T.); "
       "#6=IFCFACEBOUND(#111,.T.); #10=IFCFACE((#7,#11)); #7=IFCFACEBOUND(#111,.T.); #11=IFCFACEBOUND(#110,.T.);" +
           std::string(kSquares),
       2 * 3, 0},
      {"IFCEXTRUDEDAREASOLID(#5,$,$,1.); #5=IFCARBITRARYPROFILEDEFWITHVOIDS(.AREA.,$,#112,(#113));" +
           std::string(kSquares),
       2 * 3 + 4 * 2 + 4 * 1, 3},
      // A void that cannot be cut, here outside the outline, leaves a whole solid without walls inside it.
      {"IFCEXTRUDEDAREASOLID(#5,$,$,1.); #5=IFCARBITRARYPROFILEDEFWITHVOIDS(.AREA.,$,#112,(#124));"
       "#120=IFCCARTESIANPOINT((5.,0.)); #121=IFCCARTESIANPOINT((6.,0.)); #122=IFCCARTESIANPOINT((6.,1.));"
       "#123=IFCCARTESIANPOINT((5.,1.)); #124=IFCPOLYLINE((#120,#121,#122,#123));" +
           std::string(kSquares),
       2 * 4 + 4 * 2, 4},
  };
  for (const auto& [item, area, volume] : kCases) {
    SCOPED_TRACE(item);
    const MeshData mesh = test::must(load(proxy_of(item)));
    EXPECT_NEAR(test::surface_area(mesh), area, 1e-6);
    EXPECT_NEAR(test::signed_volume(mesh), volume, 1e-6);
  }

  const std::string facets =
      "#30=IFCSHAPEREPRESENTATION($,'Facetation',$,(#40)); #40=" + replace_all(unit_box, "#", "#4");
  EXPECT_NEAR(test::surface_area(test::must(load(proxy_of(unit_box + facets, ",#30")))), 6, 1e-6)
      << "the facets stand in for the body";
}

TEST(Ifc, ValuesAreReadLeniently) {
  const StepValue values = parse_step_params("'It''s',,.T., IFCLABEL('x') KEYWORD,-,(0.,1.5E-3),#12,IFCLABEL(),'open");
  ASSERT_EQ(values.elements().size(), 9u);
  EXPECT_EQ(std::tuple(values[0].text(), values[1].word(), values[2].text()), std::tuple("It's", "T", "x"));
  EXPECT_FALSE(values[4].number());
  EXPECT_EQ(std::tuple(values[5][1].number(), values[6].ref()), std::tuple(0.0015, 12u));

  const StepValue deep = parse_step_params(std::string(100, '(') + "')'" + std::string(100, ')') + ",7");
  EXPECT_EQ(deep[1].number(), 7);
}

TEST(Ifc, AReferenceDirectionAlongTheAxisIsReplaced) {
  const IfcModel model("#1=D((1.,1.,1.));#2=P($,#1,#1);");
  const IfcPlacement placement = ifc_axis_placement(model, 2);
  EXPECT_LT(glm::distance(DVec3(placement[0]), glm::normalize(DVec3(2, -1, -1))), 1e-12);
}

TEST(Ifc, EarsAreClippedCounterClockwise) {
  const std::pair<std::vector<DVec2>, std::vector<CornerTriple>> cases[] = {
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{3, 1, 0}, {1, 3, 2}}},
      {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, {{4, 0, 1}, {4, 1, 2}, {2, 3, 4}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 1, 2}, {0, 2, 3}}},
  };
  for (const auto& [polygon, triangles] : cases) EXPECT_EQ(triangulate_polygon(polygon), triangles);
}

TEST(Ifc, HolesAreCutThroughACutThatLeavesNoTriangleOverThem) {
  using Ring = std::vector<DVec2>;
  const struct {
    Ring outline;
    std::vector<Ring> holes;
    std::vector<DVec2> inside_holes;
  } kCases[] = {
      {{{0, 0}, {10, 0}, {10, 4}, {0, 4}},
       {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {{8, 1}, {8, 3}, {6, 3}}, {{4, 1.5}, {5, 1.5}, {5, 2.5}, {4, 2.5}}},
       {{2, 2}, {7.5, 2.1}, {4.5, 2}}},
      // A frame of two panes, clockwise, whose corners share rows with each other and with nothing else.
      {{{2, 0}, {0, 0}, {0, 1.2}, {2, 1.2}},
       {{{1.9, 0.1}, {1.9, 1.1}, {1.05, 1.1}, {1.05, 0.1}}, {{0.95, 0.1}, {0.95, 1.1}, {0.1, 1.1}, {0.1, 0.1}}},
       {{1.5, 0.6}, {0.5, 0.6}}},
      // Panes one over the other, whose cuts both reach the same corner of the frame.
      {{{0, 2}, {1.2, 2}, {1.2, 0}, {0, 0}},
       {{{0.07, 1.93}, {0.07, 1.035}, {1.13, 1.035}, {1.13, 1.93}},
        {{0.07, 0.965}, {0.07, 0.07}, {1.13, 0.07}, {1.13, 0.965}}},
       {{0.6, 1.5}, {0.6, 0.5}}},
  };
  for (const auto& [outline, holes, inside_holes] : kCases) {
    const Ring corners = corners_with_holes<DVec2>(outline, holes);
    double expected = std::abs(glm::determinant(glm::dmat2(outline[1] - outline[0], outline[3] - outline[0])));
    for (const Ring& hole : holes) {
      for (size_t i = 2; i < hole.size(); ++i)
        expected -= std::abs(glm::determinant(glm::dmat2(hole[i - 1] - hole[0], hole[i] - hole[0]))) / 2;
    }
    double area = 0;
    for (const auto [a, b, c] : triangulate_polygon(outline, holes)) {
      const double doubled = glm::determinant(glm::dmat2(corners[b] - corners[a], corners[c] - corners[a]));
      EXPECT_GE(doubled, 0) << "counter-clockwise";
      area += doubled / 2;
      const glm::dmat3 to_weights =
          glm::inverse(glm::dmat3(DVec3(corners[a], 1), DVec3(corners[b], 1), DVec3(corners[c], 1)));
      for (const DVec2 inside : inside_holes)
        EXPECT_FALSE(glm::all(glm::greaterThan(to_weights * DVec3(inside, 1), DVec3(0)))) << "a triangle covers a hole";
    }
    EXPECT_NEAR(area, expected, 1e-9);
  }
}

TEST(Ifc, HolesThatCannotBeCutLeaveTheOutlineWholeAndNoMore) {
  using Ring = std::vector<DVec2>;
  const Ring square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const Ring pane{{1, 1}, {2, 1}, {2, 2}, {1, 2}};
  // What is left is the square less the holes where they can be cut, and the square filled where they cannot.
  const struct {
    std::string_view name;
    std::vector<Ring> holes;
    std::optional<double> area;  // None where cutting and filling are both sound.
  } kCases[] = {
      {"a hole that closes on its first corner", {{{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}}, 15},
      {"a corner given twice", {{{1, 1}, {2, 1}, {2, 1}, {2, 2}, {1, 2}}}, 15},
      {"the rightmost corner given twice", {{{1, 1}, {2, 1}, {2, 2}, {2, 2}, {1, 2}}}, 15},
      {"a straight corner", {{{1, 1}, {2, 1}, {2, 1.5}, {2, 2}, {1, 2}}}, 15},
      {"a hole in line with the outline's corner", {{{1, 0.5}, {2, 0.5}, {2, 2}, {1, 2}}}, 14.5},
      {"holes of no area", {{{1, 1}, {2, 2}, {3, 3}}, {{1, 1}, {1, 1}, {1, 1}}}, 16},
      {"holes outside", {{{-3, 1}, {-2, 1}, {-2, 2}, {-3, 2}}, {{5, 1}, {6, 1}, {6, 2}, {5, 2}}}, 16},
      {"a hole around the outline", {{{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}}, 16},
      {"the outline as its own hole", {square}, std::nullopt},
      {"a hole at the outline's corner", {{{0, 0}, {1, 1}, {2, 1}, {1, 2}}}, std::nullopt},
      {"a hole along the outline's edge", {{{4, 1}, {4, 3}, {3, 3}, {3, 1}}}, std::nullopt},
      {"a hole across the outline", {{{3, 1}, {6, 1}, {6, 2}, {3, 2}}}, std::nullopt},
      {"holes that overlap", {pane, {{1.5, 1.5}, {2.5, 1.5}, {2.5, 2.5}, {1.5, 2.5}}}, std::nullopt},
      {"a hole within a hole", {{{0.5, 0.5}, {3, 0.5}, {3, 3}, {0.5, 3}}, pane}, std::nullopt},
      {"one hole twice", {pane, pane}, std::nullopt},
      {"corners not finite", {{{kNan, 1}, {2, 1}, {2, 2}, {1, 2}}, {{kInfinity, 1}, {2, 1}, {2, 2}}}, 16},
  };
  for (const auto& [name, holes, expected] : kCases) {
    SCOPED_TRACE(name);
    const Ring corners = corners_with_holes<DVec2>(square, holes);
    double area = 0;
    for (const CornerTriple& triangle : triangulate_polygon(square, holes)) {
      ASSERT_LT(std::ranges::max(triangle), corners.size());
      const auto [a, b, c] = triangle;
      const double doubled = glm::determinant(glm::dmat2(corners[b] - corners[a], corners[c] - corners[a]));
      EXPECT_GE(doubled, 0) << "counter-clockwise";
      area += doubled / 2;
      const DVec2 centre = (corners[a] + corners[b] + corners[c]) / 3.0;
      EXPECT_TRUE(glm::all(glm::greaterThanEqual(centre, DVec2(0))) && glm::all(glm::lessThanEqual(centre, DVec2(4))))
          << "a triangle outside the outline";
    }
    EXPECT_NEAR(area, expected.value_or(area), 1e-9);
    EXPECT_LE(area, 16 + 1e-9);
  }
}

TEST(Ifc, AFaceOfManyHolesUsedOverAndOverTakesBoundedWork) {
  constexpr int kHoles = 2000, kUses = 300;
  std::string instances =
      "#10=IFCCARTESIANPOINT((0.,0.,0.)); #11=IFCCARTESIANPOINT((1000.,0.,0.)); "
      "#12=IFCCARTESIANPOINT((1000.,1000.,0.));"
      "#13=IFCCARTESIANPOINT((0.,1000.,0.)); #14=IFCPOLYLOOP((#10,#11,#12,#13)); #15=IFCFACEOUTERBOUND(#14,.T.);";
  std::string bounds = "#15";
  for (int i = 0; i < kHoles; ++i) {
    const double x = 1 + i % 50 * 19, y = 1 + i / 50 * 19;
    const int first = 100 + 6 * i;
    for (int corner = 0; corner < 4; ++corner) {
      instances += fmt::format("#{}=IFCCARTESIANPOINT(({},{},0.));", first + corner, x + (corner == 1 || corner == 2),
                               y + (corner >= 2));
    }
    instances += fmt::format("#{0}=IFCPOLYLOOP((#{1},#{2},#{3},#{4})); #{5}=IFCFACEBOUND(#{0},.T.);", first + 4, first,
                             first + 1, first + 2, first + 3, first + 5);
    bounds += fmt::format(",#{}", first + 5);
  }
  instances += fmt::format("#16=IFCFACE(({}));", bounds);
  // Seconds and square metres.
  const auto load_used = [&](int uses) {
    std::string faces = "#16";
    for (int use = 1; use < uses; ++use) faces += ",#16";
    const auto start = std::chrono::steady_clock::now();
    const MeshData mesh =
        test::must(load(proxy_of(fmt::format("IFCFACETEDBREP(#17); #17=IFCCLOSEDSHELL(({})); {}", faces, instances))));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return std::pair(took.count(), test::surface_area(mesh));
  };
  const auto [once, area_once] = load_used(1);
  EXPECT_NEAR(area_once, 1e6 - kHoles, 1e-3) << "the holes are cut";
  const auto [many, area_many] = load_used(kUses);
  EXPECT_LT(many, kUses / 10 * once) << "a few more kilobytes of references to the same face";
  EXPECT_LE(area_many, kUses * 1e6) << "once the budget is spent, the holes of further uses are filled";
}

TEST(Ifc, HostileFilesEndWithAMessage) {
  const auto wall_of = [](const std::string& item) {
    return exchange_file(
        "#1=IFCWALL($,$,$,$,$,#2,#3);#2=IFCLOCALPLACEMENT(#2,#2);#3=S($,$,(#4));"
        "#4=IFCSHAPEREPRESENTATION($,'Body',$,(#5));#5=" +
        item);
  };
  const std::pair<std::string, std::string_view> cases[] = {
      {"", "missing ISO-10303-21 header"},
      {"ISO-10303-21;\xFF", "reading IFC file"},
      {"ISO-10303-21;HEADER;ENDSEC;DATA;#1=IFCWALL();", "empty IFC DATA section"},
      {exchange_file("#1=IFCSPACE();"), "no buildable IFC products"},
      {"ISO-10303-21;DATA;#1=IFCWALL('cut", "no triangles"},
      {wall_of("IFCFACETEDBREP(" + std::string(200'000, '(')), "no triangles"},
      {wall_of("IFCFACETEDBREP(" + replace_all(std::string(100'000, '('), "(", "A(")), "no triangles"},
      {wall_of("IFCMAPPEDITEM(#6,#6);#6=M($,#4);"), "no triangles"},
      {wall_of("IFCBOOLEANRESULT(.UNION.,#5,#5);"), "no triangles"},
      {wall_of("IFCSHAPEREPRESENTATION($,$,$,(#5,#5));"), "repeat each other"},
      {wall_of("IFCEXTRUDEDAREASOLID(#6,#7,#8,1E999);#6=IFCCIRCLEPROFILEDEF($,$,$,1E999);#7=P(#8,#8,#8);"
               "#8=D((1E999,-1E999,0));"),
       "no triangles"},
      {wall_of("IFCTRIANGULATEDFACESET(#6,((1E30,-1,4294967297)));#6=L(((0,0,0)));"), "no triangles"},
  };
  for (const auto& [text, message] : cases)
    EXPECT_THAT(test::error_of(load(text)), HasSubstr(message)) << text.substr(0, 200);
}

TEST(Ifc, RefusesAFileBeyondItsOffsets) {
  const test::TempDir folder;
  const fs::path path = folder.write("huge.ifc", "ISO-10303-21;");
  fs::resize_file(path, uint64_t{1} << 32);
  Progress progress;
  EXPECT_THAT(test::error_of(load_ifc(path, progress)), HasSubstr("reading IFC file: files of 4 GiB"));
}

}  // namespace
}  // namespace qeb
