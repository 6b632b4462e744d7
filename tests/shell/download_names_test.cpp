#include "shell/download_names.h"

#include <gtest/gtest.h>

#include <set>

namespace zelvra {
namespace {

TEST(DownloadName, MadeSafe) {
  struct Case {
    const char* suggested;
    const char* name;
  };
  const std::string long_stem(300, 'a');
  const std::string accented_stem = std::string(199, 'x') + "é";  // "é" straddles byte 200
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
  };
  for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.name) << c.suggested;

  const std::string shortened = safe_download_name(long_stem + ".png");
  EXPECT_EQ(shortened, std::string(196, 'a') + ".png");
  const std::string cut = safe_download_name(accented_stem);
  EXPECT_EQ(cut, std::string(199, 'x'));  // never half a character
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
    const auto chosen = free_download_path(folder, c.name, [&](const std::filesystem::path& p) {
      EXPECT_EQ(p.parent_path(), folder);
      return c.taken.count(p.filename().string()) > 0;
    });
    EXPECT_EQ(chosen, folder / c.chosen) << c.name;
  }
}

}  // namespace
}  // namespace zelvra
