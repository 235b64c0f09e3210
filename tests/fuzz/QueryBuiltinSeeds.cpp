// Writes the seed of every builtin query function into the folder given, one file per
// catalogue entry named after its id and name, for the query-language fuzz target.
#include "QueryBuiltinUnits.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: query_builtin_seeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const tarvex::BuiltinFunction &entry : tarvex::builtinFunctionTable()) {
    std::ofstream out(folder / (std::to_string(entry.id) + "-" + entry.name), std::ios::binary);
    out << tarvex::fuzz::builtinSeedText(entry);
    if (!out) {
      std::cerr << "cannot write the seed of " << entry.name << "\n";
      return 1;
    }
  }
  return 0;
}
