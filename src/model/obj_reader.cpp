/*
 * Turns OBJ text into meshes in one pass: readModelText feeds each line to an ObjParse, which
 * collects the v, vt and vn lists, builds each face's corners with buildFaceVertices, cuts them
 * into triangles with the reader's ear clipper, and appends corners and indices both to the open
 * mesh and to the flat arrays. Group lines and usemtl lines close the open mesh once it has faces.
 * The MTL library is read at the first mtllib line, and finish pairs meshes with materials. A
 * rejected line stops the pass and empties the model's outputs.
 */
#include "model/model_reader.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/text_helpers.h"
#include "platform/platform.h"

using objl::Material;
using objl::Mesh;
using objl::Vector2;
using objl::Vector3;
using objl::Vertex;

// Copies exactly data.size bytes into a string; a failed lookup or null bytes give an empty
// string, which reads as a model with no lines.
std::string readTextResource(int resourceId) {
  platform::ResourceData data;
  if (!platform::FindResourceData(resourceId, "TEXTFILE", &data) || data.bytes == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(data.bytes), data.size);
}

namespace {

bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Faces with shared positions (or positions that compare unequal to themselves) fall outside
// what the ear clipping can emit three indices per triangle for.
bool hasRepeatedPosition(const std::vector<Vertex>& corners) {
  for (const Vertex& c : corners) {
    // A NaN or infinite coordinate counts as a repeat; checking this first also keeps the sort
    // comparator below a strict weak order, which NaN would break.
    if (!isFinite(c.pos)) return true;
  }
  const std::size_t n = corners.size();
  // Small faces compare every pair directly; larger ones sort positions lexicographically so equal
  // positions become neighbours, O(n log n) instead of O(n²).
  if (n <= 16) {
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = a + 1; b < n; ++b) {
        if (corners[a].pos == corners[b].pos) return true;
      }
    }
    return false;
  }
  std::vector<Vector3> sorted;
  sorted.reserve(n);
  for (const Vertex& c : corners) sorted.push_back(c.pos);
  std::sort(sorted.begin(), sorted.end(), [](const Vector3& a, const Vector3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  });
  for (std::size_t i = 1; i < n; ++i) {
    if (sorted[i] == sorted[i - 1]) return true;
  }
  return false;
}

}  // namespace

// Progress goes to standard output unless the caller sets progressOut to null.
ModelReader::ModelReader() : progressOut(&std::cout) {}

bool ModelReader::readModel(int objResourceId, int mtlResourceId) {
  const std::string text = readTextResource(objResourceId);
  // The MTL resource is fetched only if the OBJ text reaches an mtllib line.
  return readModelText(text, [mtlResourceId] { return readTextResource(mtlResourceId); });
}

FaceResult ModelReader::buildFaceVertices(std::string_view faceLine, const std::vector<Vector3>& positions,
                                          const std::vector<Vector2>& texCoords,
                                          const std::vector<Vector3>& normals,
                                          std::vector<Vertex>& corners) const {
  // Holds only this face's corners afterwards; a Rejected result may leave it partly filled.
  corners.clear();
  std::vector<std::string_view>& tokens = tokenScratch_;
  std::vector<std::string_view>& parts = partScratch_;
  objl::splitOnViews(objl::restOfLineView(faceLine), tokens, " ");

  Vertex working;
  bool lacksNormal = false;
  for (std::string_view token : tokens) {
    // Two spaces in a row, or corners separated by tabs: not a corner this reader can place.
    if (token.empty() || token.find('\t') != std::string_view::npos) return FaceResult::Rejected;
    objl::splitOnViews(token, parts, "/");
    // A token splits into one to three pieces: "7" (position), "7/2" (with texture), "7//4" or
    // "7/2/4" (with normal); more slashes reject the face.
    if (parts.size() > 3) return FaceResult::Rejected;

    const Vector3* pos = objl::elementAt(positions, parts[0]);
    if (pos == nullptr) return FaceResult::Rejected;
    working.pos = *pos;
    // No texture coordinate for "7" or "7//4", so the corner gets (0, 0); "7/" splits into one
    // piece and counts as a bare position.
    if (parts.size() == 1 || (parts.size() == 3 && parts[1].empty())) {
      working.texCoord = Vector2(0.0f, 0.0f);
    } else {
      const Vector2* texCoord = objl::elementAt(texCoords, parts[1]);
      if (texCoord == nullptr) return FaceResult::Rejected;
      working.texCoord = *texCoord;
    }
    if (parts.size() == 3) {
      const Vector3* normal = objl::elementAt(normals, parts[2]);
      if (normal == nullptr) return FaceResult::Rejected;
      working.normal = *normal;
    } else {
      lacksNormal = true;
    }
    corners.push_back(working);
  }

  // Checked before the normal, which needs three corners; "f 1 2" is ignored rather than rejecting
  // the model.
  if (corners.size() < 3) return FaceResult::Skipped;
  // One missing normal makes every corner, those with a vn index included, take the unnormalised
  // (p0 - p1) × (p2 - p1): p0 = (1,0,0), p1 = (0,0,0), p2 = (0,1,0) give (0,0,1).
  if (lacksNormal) {
    const Vector3 normal =
        objl::crossProduct(corners[0].pos - corners[1].pos, corners[2].pos - corners[1].pos);
    for (Vertex& corner : corners) corner.normal = normal;
  }
  // Triangles pass even with repeated positions; only faces of four or more corners are dropped,
  // the same rule as triangulateFace.
  if (corners.size() >= 4 && hasRepeatedPosition(corners)) return FaceResult::Skipped;
  return FaceResult::Read;
}

void ModelReader::triangulateFace(std::vector<std::uint32_t>& out, const std::vector<Vertex>& corners) const {
  // Same guard as buildFaceVertices, so corners from a Read result always reach the clipper.
  if (corners.size() >= 4 && hasRepeatedPosition(corners)) return;
  clipper_.cut(corners, out);
}

// One pass over an OBJ text: the lists read so far, the mesh being built, and a named step
// for each kind of line. A step that returns false rejects the whole model.
struct ModelReader::ObjParse {
  ObjParse(ModelReader& into, const MaterialSource& library) : reader(into), materialSource(library) {}

  bool readLine(std::string_view rawLine);
  // After the last line (or the line that rejected the model): closes the open mesh and
  // attaches the materials; the model's result.
  bool finish(bool completed);

  void startGroup(std::string_view line, std::string_view word);
  bool readVector3(std::string_view line, std::vector<Vector3>& list);
  bool readTexCoord(std::string_view line);
  bool readFace(std::string_view line);
  void useMaterial(std::string_view line);
  void readLibrary();
  void attachMaterials();

  bool meshHasFaces() const { return !meshIndices.empty() && !meshVertices.empty(); }
  void closeMesh(std::string name);
  std::string freeSuffixedName(const std::string& base);
  bool reject(const char* cause);
  void lineEnd() const;
  void progressLine() const;

  ModelReader& reader;
  const MaterialSource& materialSource;

  // Every v, vt and vn read so far; a face resolves its indices against these at its own line, so
  // -1 means the last element read before that face.
  std::vector<Vector3> rawPositions;
  std::vector<Vector2> rawTexCoords;
  std::vector<Vector3> rawNormals;
  // The open mesh: one vertex per face corner, with indices as offsets into meshVertices.
  std::vector<Vertex> meshVertices;
  std::vector<std::uint32_t> meshIndices;
  // One entry per usemtl line, in order; attachMaterials pairs entry i with mesh i.
  std::vector<std::string> materialNames;
  bool groupSeen = false;
  std::string currentMeshName;
  // Starts at 1000 so the first line brings it to 1, the value at which readLine prints progress.
  std::uint32_t progressCounter = 1000;
  bool libraryRead = false;

  // Every mesh name so far, and per base name the first "_n" suffix that may still be free:
  // names only ever get added, so the search never needs to look back.
  std::unordered_set<std::string> meshNames;
  std::unordered_map<std::string, unsigned long> nextSuffix;

  // Scratch reused across lines; a line view may point into `cleaned`, so it is valid only until
  // the next line.
  std::string cleaned;
  std::vector<std::string_view> parts;
  std::vector<Vertex> corners;
  std::vector<std::uint32_t> triangles;
  std::size_t lineNumber = 0;
};

bool ModelReader::readModelText(std::string_view objText, const MaterialSource& materialSource) {
  meshes.clear();
  flatVertices.clear();
  flatIndices.clear();
  rejectReason_.clear();
  ObjParse parse(*this, materialSource);
  // forEachLine stops at the first line whose step returns false, and completed is false then.
  const bool completed = objl::forEachLine(objText, [&parse](std::string_view line) { return parse.readLine(line); });
  return parse.finish(completed);
}

bool ModelReader::ObjParse::readLine(std::string_view rawLine) {
  ++lineNumber;
  const std::string_view line = objl::withoutCarriageReturns(rawLine, cleaned);

  progressCounter = (progressCounter + 1) % 1000;
  // Prints every 1000 lines, and on the line right after a group or usemtl line resets the counter
  // to 0, but only once a mesh name is set.
  if (progressCounter == 1 && !currentMeshName.empty()) progressLine();

  const std::string_view word = objl::leadingWordView(line);
  // Any line beginning with 'g', such as "group", also starts a group; readLine returns false only
  // from the v, vt, vn and f steps.
  if (word == "o" || word == "g" || (!line.empty() && line[0] == 'g')) {
    startGroup(line, word);
  } else if (word == "v") {
    return readVector3(line, rawPositions);
  } else if (word == "vt") {
    return readTexCoord(line);
  } else if (word == "vn") {
    return readVector3(line, rawNormals);
  } else if (word == "f") {
    return readFace(line);
  } else if (word == "usemtl") {
    useMaterial(line);
  } else if (word == "mtllib" && !libraryRead) {
    readLibrary();
  }
  return true;
}

void ModelReader::ObjParse::startGroup(std::string_view line, std::string_view word) {
  const bool named = word == "o" || word == "g";
  const std::string_view rest = objl::restOfLineView(line);
  // Faces read before the first group line are not closed here, so they join the mesh named by
  // that line.
  if (!groupSeen) {
    groupSeen = true;
    currentMeshName = named ? std::string(rest) : std::string("unnamed");
  } else if (meshHasFaces()) {
    closeMesh(currentMeshName);
    currentMeshName = std::string(rest);
  } else {
    currentMeshName = named ? std::string(rest) : std::string("unnamed");
  }
  // Ends the current progress line so output continues on a fresh line; the counter reset prints
  // progress for the new group on the next line.
  lineEnd();
  progressCounter = 0;
}

bool ModelReader::ObjParse::readVector3(std::string_view line, std::vector<Vector3>& list) {
  objl::splitOnViews(objl::restOfLineView(line), parts, " ");
  Vector3 v;
  // Only the first three pieces are read, so a fourth (w) value is ignored; a doubled space splits
  // off an empty piece that fails to parse and rejects the model.
  if (parts.size() < 3) return reject("fewer than three numbers");
  if (!objl::parseFloat(parts[0], &v.x) || !objl::parseFloat(parts[1], &v.y) || !objl::parseFloat(parts[2], &v.z)) {
    return reject("malformed or out-of-range number");
  }
  list.push_back(v);
  return true;
}

bool ModelReader::ObjParse::readTexCoord(std::string_view line) {
  objl::splitOnViews(objl::restOfLineView(line), parts, " ");
  Vector2 t;
  if (parts.size() < 2) return reject("fewer than two texture coordinates");
  if (!objl::parseFloat(parts[0], &t.x) || !objl::parseFloat(parts[1], &t.y)) {
    return reject("malformed or out-of-range number");
  }
  rawTexCoords.push_back(t);
  return true;
}

bool ModelReader::ObjParse::readFace(std::string_view line) {
  const FaceResult result = reader.buildFaceVertices(line, rawPositions, rawTexCoords, rawNormals, corners);
  if (result == FaceResult::Rejected) {
    return reject("face corner that is malformed or refers outside the lists read so far");
  }
  // A skipped face is dropped without rejecting the model.
  if (result == FaceResult::Skipped) return true;
  triangles.clear();
  reader.clipper_.cut(corners, triangles);
  meshVertices.insert(meshVertices.end(), corners.begin(), corners.end());
  reader.flatVertices.insert(reader.flatVertices.end(), corners.begin(), corners.end());
  // Offsets of this face's first corner: with 6 vertices already in the mesh and a 4-corner face,
  // meshBase is 6 and clipper index 2 becomes 8. The flat arrays span all meshes, so they need
  // their own base.
  const std::size_t meshBase = meshVertices.size() - corners.size();
  const std::size_t flatBase = reader.flatVertices.size() - corners.size();
  for (std::uint32_t k : triangles) {
    meshIndices.push_back(static_cast<std::uint32_t>(meshBase + k));
    reader.flatIndices.push_back(static_cast<std::uint32_t>(flatBase + k));
  }
  return true;
}

void ModelReader::ObjParse::useMaterial(std::string_view line) {
  materialNames.emplace_back(objl::restOfLineView(line));
  // Faces before this usemtl close under a suffixed name while currentMeshName stays: "g body",
  // "usemtl a", faces, "usemtl b", faces give body_2 (paired with a) and, at finish, body (paired
  // with b).
  if (meshHasFaces()) closeMesh(freeSuffixedName(currentMeshName));
  progressCounter = 0;
}

void ModelReader::ObjParse::readLibrary() {
  // Every "mtllib" line reads the same library, and the first material of a name is the
  // one that matches: reading it again would add only copies.
  libraryRead = true;
  // An empty MaterialSource reads as empty text.
  reader.readMaterialsText(materialSource ? materialSource() : std::string());
}

bool ModelReader::ObjParse::finish(bool completed) {
  lineEnd();
  // On rejection every mesh and flat array is emptied; materials read from the library stay.
  if (!completed) {
    reader.meshes.clear();
    reader.flatVertices.clear();
    reader.flatIndices.clear();
    return false;
  }
  if (meshHasFaces()) closeMesh(currentMeshName);
  attachMaterials();
  return !(reader.meshes.empty() && reader.flatVertices.empty() && reader.flatIndices.empty());
}

void ModelReader::ObjParse::attachMaterials() {
  // The first material of each name wins.
  const std::vector<Material>& materials = reader.materials;
  // Keys view names inside reader.materials, which stays unchanged while the map lives; emplace
  // keeps the first index of a name, so materials appended before this parse win over later ones
  // of the same name.
  std::unordered_map<std::string_view, std::size_t> firstMaterial;
  for (std::size_t i = 0; i < materials.size(); ++i) firstMaterial.emplace(materials[i].materialName, i);
  // Pairs by position and stops at the shorter list; a name with no material leaves the mesh's
  // default Material.
  for (std::size_t i = 0; i < materialNames.size() && i < reader.meshes.size(); ++i) {
    const auto found = firstMaterial.find(materialNames[i]);
    if (found != firstMaterial.end()) reader.meshes[i].material = materials[found->second];
  }
}

void ModelReader::ObjParse::closeMesh(std::string name) {
  Mesh mesh;
  mesh.vertices = std::move(meshVertices);
  mesh.indices = std::move(meshIndices);
  // Moved-from vectors are in an unspecified state, so they are cleared for the next mesh.
  meshVertices.clear();
  meshIndices.clear();
  // Recorded before the move so freeSuffixedName sees the name as taken.
  meshNames.insert(name);
  mesh.meshName = std::move(name);
  reader.meshes.push_back(std::move(mesh));
}

std::string ModelReader::ObjParse::freeSuffixedName(const std::string& base) {
  // The reference leaves the map entry at the suffix last returned; closeMesh then records that
  // name, so the next call for the base moves past it.
  unsigned long& n = nextSuffix[base];
  if (n < 2) n = 2;
  for (;; ++n) {
    std::string candidate = base + "_" + std::to_string(n);
    if (meshNames.count(candidate) == 0) return candidate;
  }
}

bool ModelReader::ObjParse::reject(const char* cause) {
  reader.rejectReason_ = "line " + std::to_string(lineNumber) + ": " + cause;
  return false;
}

void ModelReader::ObjParse::lineEnd() const {
  if (reader.progressOut != nullptr) *reader.progressOut << std::endl;
}

void ModelReader::ObjParse::progressLine() const {
  if (reader.progressOut == nullptr) return;
  std::ostream& out = *reader.progressOut;
  // The leading carriage return makes each progress line overwrite the previous one until lineEnd.
  out << "\r- " << currentMeshName << "\t| vertices > " << rawPositions.size() << "\t| texcoords > "
      << rawTexCoords.size() << "\t| normals > " << rawNormals.size() << "\t| triangles > "
      << meshVertices.size() / 3;
  if (!materialNames.empty()) out << "\t| material: " << materialNames.back();
}
