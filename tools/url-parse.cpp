// url-parse INPUT [BASE]: prints the serialised address, or "failure" when it does not parse.
#include <iostream>

#include "net/url.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: url-parse INPUT [BASE]\n";
    return 2;
  }
  const auto url = argc == 3 ? zelvra::Url::parse(argv[1], std::string_view(argv[2])) : zelvra::Url::parse(argv[1]);
  if (!url) {
    std::cout << "failure\n";
    return 1;
  }
  std::cout << url->href() << "\n";
  return 0;
}
