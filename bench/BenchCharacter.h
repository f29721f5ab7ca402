// A character made for the benchmarks: a few body parts, each a closed tube
// of quads whose points are shared by their faces, with a material per part
// and a texture coordinate per point. Written as a Metasequoia file the way
// Metasequoia writes one, and as a DirectX .x text file of the same mesh, so
// readers of either format can be compared on the same data.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench_character {

struct Part {
  std::string name;
  int material;
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<float, 2>> uvs;  // one per point
  std::vector<std::array<int, 4>> quads;
};

struct Character {
  std::vector<Part> parts;
  int materials = 4;
};

// About iVertices points in iParts tubes of rows x columns points.
inline Character MakeCharacter(int iVertices, int iParts) {
  Character ch;
  const int iColumns = 50;
  const int iRows = iVertices / iParts / iColumns;
  for (int p = 0; p < iParts; ++p) {
    Part part;
    part.name = "part" + std::to_string(p);
    part.material = p % ch.materials;
    for (int r = 0; r < iRows; ++r) {
      const float radius = 3.0f + 1.5f * std::sin(0.07f * r + p);
      for (int c = 0; c < iColumns; ++c) {
        const float angle = 6.2831853f * c / iColumns;
        part.points.push_back({radius * std::cos(angle) + 11.0f * p, 0.37f * r - 40.0f, radius * std::sin(angle)});
        part.uvs.push_back({static_cast<float>(c) / iColumns, static_cast<float>(r) / iRows});
      }
    }
    for (int r = 0; r + 1 < iRows; ++r) {
      for (int c = 0; c < iColumns; ++c) {
        const int c1 = (c + 1) % iColumns;
        part.quads.push_back({r * iColumns + c, r * iColumns + c1, (r + 1) * iColumns + c1, (r + 1) * iColumns + c});
      }
    }
    ch.parts.push_back(std::move(part));
  }
  return ch;
}

inline int VertexCount(const Character& ch) {
  int n = 0;
  for (const Part& p : ch.parts) n += static_cast<int>(p.points.size());
  return n;
}

// CRLF line ends, tab indentation, four decimals for positions and five for
// texture coordinates, as Metasequoia writes its text files.
inline std::string MqoText(const Character& ch) {
  std::string text = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nScene {\r\n\tpos 0.0000 0.0000 1500.0000\r\n}\r\n";
  text += "Material " + std::to_string(ch.materials) + " {\r\n";
  for (int m = 0; m < ch.materials; ++m) {
    text += "\t\"mat" + std::to_string(m) +
            "\" shader(3) col(1.000 0.800 0.600 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\r\n";
  }
  text += "}\r\n";
  char line[256];
  for (const Part& part : ch.parts) {
    text += "Object \"" + part.name + "\" {\r\n\tdepth 0\r\n\tfolding 0\r\n\tvisible 15\r\n\tlocking 0\r\n\tshading 1\r\n"
            "\tfacet 59.5\r\n\tcolor 0.898 0.498 0.698\r\n\tcolor_type 0\r\n\tvertex " +
            std::to_string(part.points.size()) + " {\r\n";
    for (const auto& v : part.points) {
      std::snprintf(line, sizeof(line), "\t\t%.4f %.4f %.4f\r\n", v[0], v[1], v[2]);
      text += line;
    }
    text += "\t}\r\n\tface " + std::to_string(part.quads.size()) + " {\r\n";
    for (const auto& q : part.quads) {
      const auto& a = part.uvs[q[0]];
      const auto& b = part.uvs[q[1]];
      const auto& c = part.uvs[q[2]];
      const auto& d = part.uvs[q[3]];
      std::snprintf(line, sizeof(line), "\t\t4 V(%d %d %d %d) M(%d) UV(%.5f %.5f %.5f %.5f %.5f %.5f %.5f %.5f)\r\n", q[0],
                    q[1], q[2], q[3], part.material, a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]);
      text += line;
    }
    text += "\t}\r\n}\r\n";
  }
  text += "Eof\r\n";
  return text;
}

// The same mesh as a DirectX text file: one frame per part holding its mesh,
// its material list and its texture coordinates (per point, as .x keeps them).
inline std::string XText(const Character& ch) {
  std::string text = "xof 0303txt 0032\r\n\r\n";
  char line[256];
  for (int m = 0; m < ch.materials; ++m) {
    text += "Material mat" + std::to_string(m) +
            " {\r\n 0.800000;0.640000;0.480000;1.000000;;\r\n 5.000000;\r\n 0.000000;0.000000;0.000000;;\r\n"
            " 0.000000;0.000000;0.000000;;\r\n}\r\n\r\n";
  }
  for (const Part& part : ch.parts) {
    text += "Frame " + part.name + " {\r\n FrameTransformMatrix {\r\n  1.000000,0.000000,0.000000,0.000000,"
            "0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,"
            "1.000000;;\r\n }\r\n Mesh " + part.name + "_mesh {\r\n  " + std::to_string(part.points.size()) + ";\r\n";
    for (size_t i = 0; i < part.points.size(); ++i) {
      const auto& v = part.points[i];
      std::snprintf(line, sizeof(line), "  %.6f;%.6f;%.6f;%s\r\n", v[0], v[1], v[2],
                    i + 1 < part.points.size() ? "," : ";");
      text += line;
    }
    text += "  " + std::to_string(part.quads.size()) + ";\r\n";
    for (size_t i = 0; i < part.quads.size(); ++i) {
      const auto& q = part.quads[i];
      std::snprintf(line, sizeof(line), "  4;%d,%d,%d,%d;%s\r\n", q[0], q[1], q[2], q[3],
                    i + 1 < part.quads.size() ? "," : ";");
      text += line;
    }
    text += "  MeshMaterialList {\r\n   1;\r\n   " + std::to_string(part.quads.size()) + ";\r\n";
    for (size_t i = 0; i < part.quads.size(); ++i) text += i + 1 < part.quads.size() ? "   0,\r\n" : "   0;;\r\n";
    text += "   {mat" + std::to_string(part.material) + "}\r\n  }\r\n  MeshTextureCoords {\r\n   " +
            std::to_string(part.uvs.size()) + ";\r\n";
    for (size_t i = 0; i < part.uvs.size(); ++i) {
      std::snprintf(line, sizeof(line), "   %.6f;%.6f;%s\r\n", part.uvs[i][0], part.uvs[i][1],
                    i + 1 < part.uvs.size() ? "," : ";");
      text += line;
    }
    text += "  }\r\n }\r\n}\r\n";
  }
  return text;
}

// A file in memory-backed storage where the system has it, so the disk
// does not enter the figures.
inline std::string WriteBenchFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path dir = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                              : std::filesystem::temp_directory_path();
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace bench_character
