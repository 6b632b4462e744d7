/*
 * Checks how a suggested download name becomes a file name and how a free path is picked in a
 * folder. From the table: safe_download_name drops directory parts and leading or trailing dots
 * and spaces, turns tabs and newlines into underscores and invalid UTF-8 into U+FFFD, and falls
 * back to "descarga" when nothing is left. It also cuts names to at most 200 bytes, keeping a
 * short extension. free_download_path asks a callback whether a candidate is taken and inserts "
 * (n)" before the last extension, counting up from 1.
 */
#include "shell/download_names.h"

#include <gtest/gtest.h>

#include <set>

namespace zelvra {
namespace {

TEST(DownloadName, MadeSafe) {
  struct Case {
    std::string suggested;
    std::string name;
  };
  const std::string a199(199, 'a');
  // A dot plus 150 'b's is 151 bytes.
  const std::string long_extension = "." + std::string(150, 'b');  // too long to keep
  // For example, 300 'a's plus ".png" comes out as 196 'a's plus ".png", which is exactly 200
  // bytes. And 199 'x's plus "é" (two bytes) would need 201 bytes, so the whole "é" is dropped.
  const Case cases[] = {
      {"zelvra-h-00000000000a.png", "zelvra-h-00000000000a.png"},
      {"Tarjeta de comparación.png", "Tarjeta de comparación.png"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\Escritorio\\nota.txt", "nota.txt"},
      {".oculto", "oculto"},
      {" ...punto.png", "punto.png"},
      {"fin con puntos... ", "fin con puntos"},
      {"línea\nnueva\t.png", "línea_nueva_.png"},
      {"bad\xff\xfe.png", "bad\xef\xbf\xbd\xef\xbf\xbd.png"},
      {"", "descarga"},
      {"..", "descarga"},
      {"carpeta/", "descarga"},
      {"...", "descarga"},
      // Cut to 200 bytes, the extension kept when it is short.
      {std::string(300, 'a') + ".png", std::string(196, 'a') + ".png"},
      {std::string(300, 'a') + ".png. ", std::string(196, 'a') + ".png"},
      // Never half a character: "é" straddles byte 200.
      {std::string(199, 'x') + "é", std::string(199, 'x')},
      // A cut that ends on a dot or a space loses it too.
      {a199 + ".x" + long_extension, a199},
      {a199 + " x" + long_extension, a199},
      {a199 + ". .x" + long_extension, a199},
      {std::string(198, 'x') + ".éz" + long_extension, std::string(198, 'x')},
  };
  for (const auto& c : cases) {
    const std::string name = safe_download_name(c.suggested);
    EXPECT_EQ(name, c.name) << c.suggested;
    EXPECT_LE(name.size(), 200u) << c.suggested;
  }
}

TEST(DownloadPath, NeverOverAnExistingFile) {
  const std::filesystem::path folder = "/home/lectora/Descargas";
  struct Case {
    const char* name;
    std::set<std::string> taken;
    const char* chosen;
  };
  const Case cases[] = {
      {"zelvra-h1.png", {}, "zelvra-h1.png"},
      {"zelvra-h1.png", {"zelvra-h1.png"}, "zelvra-h1 (1).png"},
      {"zelvra-h1.png", {"zelvra-h1.png", "zelvra-h1 (1).png", "zelvra-h1 (2).png"}, "zelvra-h1 (3).png"},
      {"zelvra-h1.png", {"zelvra-h1 (1).png"}, "zelvra-h1.png"},
      {"notas", {"notas"}, "notas (1)"},
      {"datos.tar.gz", {"datos.tar.gz"}, "datos.tar (1).gz"},
  };
  for (const auto& c : cases) {
    // The callback stands in for an existence check. It also asserts that every probe stays inside
    // the folder.
    const auto chosen = free_download_path(folder, c.name, [&](const std::filesystem::path& p) {
      EXPECT_EQ(p.parent_path(), folder);
      return c.taken.count(p.filename().string()) > 0;
    });
    EXPECT_EQ(chosen, folder / c.chosen) << c.name;
  }
}

}  // namespace
}  // namespace zelvra
