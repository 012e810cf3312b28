/*
 * Fills `materials` from MTL text one line at a time: a newmtl line closes the material being
 * built and opens the next, and the colour, number and map lines after it set fields of that open
 * material. Lines with any other leading word are ignored, and a value that does not parse leaves
 * its field as it was.
 */
#include "model/model_reader.h"

#include <utility>

#include "model/text_helpers.h"

using objl::Material;
using objl::Vector3;

bool ModelReader::readMaterials(int mtlResourceId) { return readMaterialsText(readTextResource(mtlResourceId)); }

bool ModelReader::readMaterialsText(std::string_view mtlText) {
  Material material;
  bool materialSeen = false;
  std::vector<std::string_view> parts;

  // Takes the colour only when exactly three pieces parse: "Kd 0.5 0.5 0.5" sets (0.5, 0.5, 0.5),
  // while "Kd 0.5 0.5" or a doubled space, which splits off an empty piece, keeps the previous
  // value.
  auto readColour = [&](std::string_view line, Vector3* colour) {
    objl::splitOnViews(objl::restOfLineView(line), parts, " ");
    Vector3 value;
    if (parts.size() == 3 && objl::parseFloat(parts[0], &value.x) && objl::parseFloat(parts[1], &value.y) &&
        objl::parseFloat(parts[2], &value.z)) {
      *colour = value;
    }
  };
  auto readFloat = [](std::string_view line, float* field) {
    float value;
    if (objl::parseFloat(objl::restOfLineView(line), &value)) *field = value;
  };

  objl::forEachLine(mtlText, [&](std::string_view line) {
    const std::string_view word = objl::leadingWordView(line);
    if (word == "newmtl") {
      if (materialSeen) {
        materials.push_back(std::move(material));
        // Resets the moved-from material so the next one starts from the Material defaults.
        material = Material();
      } else {
        materialSeen = true;
      }
      if (line.size() > 7) {
        std::string name(objl::restOfLineView(line));
        // This reader does not strip carriage returns, so without the trim a CR LF line end would
        // stay in the name that usemtl names from the OBJ reader are matched against.
        material.materialName = std::move(objl::trimLineEnd(name));
      } else {
        material.materialName = "none";
      }
    } else if (word == "Ka") {
      readColour(line, &material.ambient);
    } else if (word == "Kd") {
      readColour(line, &material.diffuse);
    } else if (word == "Ks") {
      readColour(line, &material.specular);
    } else if (word == "Ns") {
      readFloat(line, &material.specularExponent);
    } else if (word == "Ni") {
      readFloat(line, &material.opticalDensity);
    } else if (word == "d") {
      readFloat(line, &material.dissolve);
    } else if (word == "illum") {
      std::int32_t value;
      if (objl::parseInt(objl::restOfLineView(line), &value)) material.illumination = value;
    } else if (word == "map_Ka") {
      material.ambientMap = std::string(objl::restOfLineView(line));
    } else if (word == "map_Kd") {
      material.diffuseMap = std::string(objl::restOfLineView(line));
    } else if (word == "map_Ks") {
      material.specularMap = std::string(objl::restOfLineView(line));
    } else if (word == "map_Ns") {
      material.specularExponentMap = std::string(objl::restOfLineView(line));
    } else if (word == "map_d") {
      material.dissolveMap = std::string(objl::restOfLineView(line));
    } else if (word == "map_Bump" || word == "map_bump" || word == "bump") {
      material.bumpMap = std::string(objl::restOfLineView(line));
    }
    return true;
  });

  // Closes the last material; with no newmtl line at all, this is a default Material with an empty
  // name.
  materials.push_back(std::move(material));
  return !materials.empty();
}
