// protogen: generates the C++ message classes and the protocol table of a sproto schema text.
//
//   protogen <schema.sproto> <namespace> <table class> <output folder> <include prefix>
//
// Writes <namespace>.h/.cpp and <table class>.h/.cpp into the output folder (each through a
// temporary file and a rename, so a failed run leaves no half-written file).
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Emit.h"
#include "Schema.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: protogen <schema> <namespace> <table class> <output folder> <include prefix>\n";
        return 2;
    }
    try {
        const std::filesystem::path schemaPath = argv[1];
        protogen::Names names{argv[2], argv[3], argv[5], schemaPath.filename().string()};
        const protogen::Schema schema = protogen::ParseSchema(ReadFile(schemaPath), names.origin);
        const protogen::Output out = protogen::Emit(schema, names);
        const std::filesystem::path dir = argv[4];
        std::filesystem::create_directories(dir);
        WriteFile(dir / (names.ns + ".h"), out.typesHeader);
        WriteFile(dir / (names.ns + ".cpp"), out.typesSource);
        WriteFile(dir / (names.table + ".h"), out.tableHeader);
        WriteFile(dir / (names.table + ".cpp"), out.tableSource);
    } catch (const std::exception& e) {
        std::cerr << "protogen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
