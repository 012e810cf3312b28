// The text scanning, number reading and small geometry that the OBJ reader, the MTL reader
// and the triangulation share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/objl.h"

namespace objl {

// ---- Lines.

// Calls `onLine` for every line of `text`: a line ends at a line feed (not part of it); a
// last line without one still counts, the empty rest after a final line feed does not.
template <typename OnLine>
bool forEachLine(std::string_view text, OnLine onLine) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t eol = text.find('\n', pos);
    const std::size_t end = eol == std::string_view::npos ? text.size() : eol;
    if (!onLine(text.substr(pos, end - pos))) return false;
    pos = end + 1;
  }
  return true;
}

// Drops every carriage return together with the character after it; the view points into
// `line` or, where something had to go from its middle, into `scratch`.
std::string_view withoutCarriageReturns(std::string_view line, std::string& scratch);

// ---- Text helpers. Words are separated by spaces and tabs only; a carriage return is a
// word character.

std::string leadingWord(std::string_view line);
std::string restOfLine(std::string_view line);
// Empties `out` and fills it with the pieces of `text` between occurrences of `delimiter`.
// A leading delimiter gives an empty first piece, two adjacent ones an empty piece between,
// a trailing one nothing.
void splitOn(std::string_view text, std::vector<std::string>& out, std::string_view delimiter);
// Removes every carriage return and line feed at the end, unless nothing else would remain.
std::string& trimLineEnd(std::string& text);

// The same scans without copies, for the readers' inner loops. The views point into `line`.
std::string_view leadingWordView(std::string_view line);
std::string_view restOfLineView(std::string_view line);
void splitOnViews(std::string_view text, std::vector<std::string_view>& out, std::string_view delimiter);

// ---- Numbers. Leading white space is skipped, the longest decimal prefix is converted and
// whatever follows it is ignored. False when the text does not start with a number, or when
// the value does not fit (a float that would round to infinity, an integer beyond 32 bits).

bool parseFloat(std::string_view text, float* out);
bool parseInt(std::string_view text, std::int32_t* out);

// An OBJ-style index into a list of `size` elements: 1 is the first, -1 the last. False when
// the index text is not a number, is 0, or points outside the list.
bool resolveIndex(std::string_view indexText, std::size_t size, std::size_t* position);

// Picks an element by OBJ-style index; null when there is no such element.
const Vector3* elementAt(const std::vector<Vector3>& list, std::string_view indexText);
const Vector2* elementAt(const std::vector<Vector2>& list, std::string_view indexText);

// ---- Geometry, in single precision.

Vector3 crossProduct(const Vector3& a, const Vector3& b);
float dotProduct(const Vector3& a, const Vector3& b);
float vectorLength(const Vector3& a);
// Radians from 0 to pi; NaN when a vector has length 0.
float angleBetween(const Vector3& a, const Vector3& b);
// Barycentric test in the triangle's plane, edges included; false for a degenerate triangle.
bool pointInTriangle(const Vector3& p, const Vector3& t1, const Vector3& t2, const Vector3& t3);

}  // namespace objl
