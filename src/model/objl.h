// The model loader's plain records (helpers for them in model/text_helpers.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace objl {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;
  Vector2() = default;
  Vector2(float x_, float y_) : x(x_), y(y_) {}
};

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  Vector3() = default;
  Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  Vector3 operator-(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
  Vector3 operator+(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
  // Exact float comparison: corners are told apart by their positions alone.
  bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Vector3& o) const { return !(*this == o); }
};

// normal is either a vn entry or the face's unnormalised cross product, shared by every corner of
// that face; texCoord is (0, 0) when the corner names none.
struct Vertex {
  Vector3 pos;
  Vector3 normal;
  Vector2 texCoord;
};

// Each field keeps its zero or empty default unless its MTL keyword parses.
struct Material {
  std::string materialName;
  Vector3 ambient;
  Vector3 diffuse;
  Vector3 specular;
  float specularExponent = 0.0f;
  float opticalDensity = 0.0f;
  float dissolve = 0.0f;
  std::int32_t illumination = 0;
  std::string ambientMap;
  std::string diffuseMap;
  std::string specularMap;
  std::string specularExponentMap;
  std::string dissolveMap;
  std::string bumpMap;
};

// One vertex per face corner, never shared between faces; indices hold three offsets into vertices
// per triangle. A mesh whose usemtl name matches no material keeps a default Material.
struct Mesh {
  std::string meshName;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  Material material;

  Mesh() = default;
  // Copies both arrays; name and material stay default.
  Mesh(const std::vector<Vertex>& vertices_, const std::vector<std::uint32_t>& indices_)
      : vertices(vertices_), indices(indices_) {}
};

}  // namespace objl
