#include "io/step/tessellate.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Plane.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <OSD_Parallel.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeBuild_Edge.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_WorkSession.hxx>

#include <map>
#include <spanstream>

#include "base/text.h"

namespace qeb {
namespace {

// The library converts every file to millimetres.
constexpr double kMetresPerUnit = 0.001;

// ThreadSanitizer cannot follow threads that start after a fork.
#ifdef __SANITIZE_THREAD__
constexpr bool kMeshInParallel = false;
#else
constexpr bool kMeshInParallel = true;
#endif

struct Outlet {
  os::SendMessage send;

  void bytes(StepMessage kind, Bytes contents) const { send({std::to_underlying(kind), contents}); }
  void text(StepMessage kind, std::string_view words) const { bytes(kind, bytes_of(words)); }
  void share_done(double share) const { bytes(StepMessage::ShareDone, bytes_of_value(share)); }
};

std::string describe(const Standard_Failure& failure) {
  return fmt::format("{}: {}", failure.DynamicType()->Name(), failure.GetMessageString());
}

// Takes the place of the library's printing to the standard output.
class NotePrinter : public Message_Printer {
 public:
  explicit NotePrinter(Outlet outlet) : outlet_(outlet) {}

  // The first failure that was printed, which is all that the parser says about a syntax error.
  const std::string& first_failure() const { return first_failure_; }

 private:
  void send(const TCollection_AsciiString& message, const Message_Gravity gravity) const override {
    const std::string note(trim(replace_all(message.ToCString(), "*", "")));
    if (gravity == Message_Fail && first_failure_.empty()) first_failure_ = note;
    outlet_.text(StepMessage::Note, note);
  }

  Outlet outlet_;
  mutable std::string first_failure_;
};

Status parse(STEPControl_Reader& reader, std::string_view text, Outlet outlet) {
  const Handle(NotePrinter) printer = new NotePrinter(outlet);
  Message::DefaultMessenger()->ChangePrinters().Clear();
  Message::DefaultMessenger()->AddPrinter(printer);

  std::ispanstream stream(std::span(const_cast<char*>(text.data()), text.size()));
  if (reader.ReadStream("model", stream) == IFSelect_RetDone) return {};
  if (text.contains("HEADER;") && !text.contains("DATA")) return fail("STEP file has no DATA section");
  return fail("{}", printer->first_failure().empty() ? "syntax error in the STEP file" : printer->first_failure());
}

void report_rejections(const Interface_CheckIterator& checks, const Interface_InterfaceModel& model, Outlet outlet) {
  for (checks.Start(); checks.More(); checks.Next()) {
    const Handle(Interface_Check)& check = checks.Value();
    if (!check->HasFailed() || checks.Number() <= 0) continue;
    const auto label = model.StringLabel(model.Value(checks.Number()));
    outlet.text(StepMessage::Rejection, fmt::format("{}: {}", label->ToCString(), check->CFail(1)));
  }
}

std::vector<int> instances_of(const Interface_InterfaceModel& model, const char* type_name) {
  std::vector<int> numbers;
  for (int number = 1; number <= model.NbEntities(); ++number) {
    if (model.Value(number)->IsKind(type_name)) numbers.push_back(number);
  }
  return numbers;
}

// The assemblies with their placements; or, in a file that defines no product, the bodies as they lie.
TopoDS_Shape transfer_shapes(STEPControl_Reader& reader, Outlet outlet) {
  try {
    if (reader.TransferRoots() == 0) {
      for (const char* body_type : {"StepShape_ManifoldSolidBrep", "StepShape_ShellBasedSurfaceModel"}) {
        for (const int body : instances_of(*reader.Model(), body_type)) reader.TransferOne(body);
      }
    }
    report_rejections(reader.WS()->MapReader()->CheckList(true), *reader.Model(), outlet);
  } catch (const Standard_Failure& failure) {
    outlet.text(StepMessage::Rejection, describe(failure));
  }
  return reader.OneShape();
}

using Triangles = std::vector<StepTriangle>;

// Moves triangles from a shape's own coordinates to where the shape lies, and turns them over if it is reversed.
void place(std::span<StepTriangle> triangles, const TopoDS_Shape& shape, double scale) {
  const gp_Trsf transform = shape.Location();
  for (StepTriangle& triangle : triangles) {
    for (DVec3& corner : triangle) {
      transform.Transforms(corner.x, corner.y, corner.z);
      corner *= scale;
    }
    if (shape.Orientation() == TopAbs_REVERSED) std::swap(triangle[1], triangle[2]);
  }
}

// The library gets the parametric curves of some poly loops wrong, which collapses their faces. On a plane it can do
// without them.
void drop_plane_curves(const TopoDS_Shape& shell) {
  for (TopExp_Explorer faces(shell, TopAbs_FACE); faces.More(); faces.Next()) {
    const TopoDS_Face& face = TopoDS::Face(faces.Current());
    if (!Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face))) continue;
    for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
      if (ShapeAnalysis_Edge().HasCurve3d(edge)) ShapeBuild_Edge().RemovePCurve(edge, face);
    }
  }
}

void run_mesher(const TopoDS_Shape& shape, double tolerance) {
  constexpr double kMaxAngleRadians = 0.5;
  BRepMesh_IncrementalMesh(shape, tolerance, false, kMaxAngleRadians, kMeshInParallel);
}

// False if the mesher gave the face no triangles.
bool append_face(const TopoDS_Shape& face, Triangles& triangles) {
  TopLoc_Location location;
  const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(face), location);
  const size_t first = triangles.size();
  for (int number = 1; mesh && number <= mesh->NbTriangles(); ++number) {
    const auto corner = [&](int which) {
      const gp_Pnt point = mesh->Node(mesh->Triangle(number).Value(which));
      return DVec3(point.X(), point.Y(), point.Z());
    };
    triangles.push_back({corner(1), corner(2), corner(3)});
  }
  place(std::span(triangles).subspan(first), face, 1);
  return triangles.size() > first;
}

// The mesher gives up on some faces that close on themselves, such as whole cones, but manages their halves.
bool append_face_in_halves(const TopoDS_Shape& face, double tolerance, Triangles& triangles) {
  ShapeUpgrade_ShapeDivideClosed divider(BRepBuilderAPI_Copy(face).Shape());
  divider.Perform();
  run_mesher(divider.Result(), tolerance);
  bool complete = true;
  for (TopExp_Explorer halves(divider.Result(), TopAbs_FACE); halves.More(); halves.Next())
    complete &= append_face(halves.Current(), triangles);
  return complete;
}

// In the shell's own coordinates.
Triangles mesh_shell(const TopoDS_Shape& placed, Outlet outlet) {
  constexpr double kToleranceOfDiagonal = 0.001;
  constexpr double kMinTolerance = 1e-6;
  const TopoDS_Shape shell = placed.Located(TopLoc_Location()).Oriented(TopAbs_FORWARD);
  Triangles triangles;
  try {
    drop_plane_curves(shell);
    Bnd_Box box;
    BRepBndLib::AddOptimal(shell, box, false, false);
    const double tolerance = std::max(kMinTolerance, kToleranceOfDiagonal * std::sqrt(box.SquareExtent()));
    run_mesher(shell, tolerance);
    for (TopExp_Explorer faces(shell, TopAbs_FACE); faces.More(); faces.Next()) {
      if (!append_face(faces.Current(), triangles) && !append_face_in_halves(faces.Current(), tolerance, triangles))
        outlet.text(StepMessage::Rejection, "STEP: a face could not be meshed and was left out");
    }
  } catch (const Standard_Failure& failure) {
    outlet.text(StepMessage::Rejection, describe(failure));
  }
  return triangles;
}

void send_occurrence(Triangles triangles, const TopoDS_Shape& shell, Outlet outlet) {
  constexpr size_t kTrianglesPerMessage = 1 << 16;
  place(triangles, shell, kMetresPerUnit);
  for (std::span rest(triangles); !rest.empty();) {
    const size_t count = std::min(rest.size(), kTrianglesPerMessage);
    outlet.bytes(StepMessage::Triangles, bytes_of(rest.first(count)));
    rest = rest.subspan(count);
  }
}

// Returns how many distinct shells gave triangles.
size_t send_shells(const TopoDS_Shape& model, size_t shell_count, Outlet outlet) {
  std::map<const TopoDS_TShape*, Triangles> meshes;
  for (TopExp_Explorer shells(model, TopAbs_SHELL); shells.More(); shells.Next()) {
    const auto [mesh, is_new] = meshes.try_emplace(shells.Current().TShape().get());
    if (is_new) {
      mesh->second = mesh_shell(shells.Current(), outlet);
      outlet.share_done(std::min(static_cast<double>(meshes.size()) / shell_count, 1.0));
    }
    send_occurrence(mesh->second, shells.Current(), outlet);
  }
  return std::ranges::count_if(meshes, [](const auto& mesh) { return !mesh.second.empty(); });
}

Status read_and_mesh(std::string_view text, Outlet outlet) {
  // The library's other choice is the worker pool, whose threads are not in this process.
  OSD_Parallel::SetUseOcctThreads(true);
  STEPControl_Reader reader;
  QEB_TRY(parse(reader, text, outlet));
  report_rejections(reader.WS()->ModelCheckList(false), *reader.Model(), outlet);
  outlet.share_done(0);

  const size_t shell_count = instances_of(*reader.Model(), "StepShape_ConnectedFaceSet").size();
  if (shell_count == 0) return fail("STEP file contains no shells (unsupported schema or empty model)");
  const uint64_t skipped =
      saturating_sub(shell_count, send_shells(transfer_shapes(reader, outlet), shell_count, outlet));
  outlet.bytes(StepMessage::SkippedShells, bytes_of_value(skipped));
  return {};
}

}  // namespace

void tessellate_step(std::string_view text, os::SendMessage send) {
  const Outlet outlet{send};
  try {
    if (const Status read = read_and_mesh(text, outlet); !read) outlet.text(StepMessage::Failure, read.error().chain());
  } catch (const Standard_Failure& failure) {
    outlet.text(StepMessage::Failure, describe(failure));
  }
}

}  // namespace qeb
