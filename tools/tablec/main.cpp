// tablec: compiles the readable design tables into the table file and its completion files.
//
//   tablec <source folder> <output folder>
//
// Reads every "<table>.tsv" of the source folder and writes "config.dat.bytes" and the completion
// files ("weapon.json", "pay.json", "coin.json", "skin.json", "debris.json", "packshop.json") into
// the output folder. Exits 1 with "file:line: what" on the first error, 2 on bad arguments; on an
// error in the sources (a folder without any table source included) nothing is written.
#include <cstdio>
#include <exception>

#include "TableCompiler.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tablec <source folder> <output folder>\n");
        return 2;
    }
    try {
        const auto tables = tablec::ReadTableSources(argv[1]);
        tablec::WriteCompiledTables(tablec::CompileTables(tables), argv[2]);
        std::printf("tablec: %zu tables compiled into %s\n", tables.size(), argv[2]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tablec: %s\n", error.what());
        return 1;
    }
}
