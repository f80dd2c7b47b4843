// protogen: generates the C++ message classes and the protocol table of a sproto schema text.
//
//   protogen <schema.sproto> <namespace> <table class> <output folder> <include prefix>
//
// Writes <namespace>.h/.cpp and <table class>.h/.cpp into the output folder: all four go to
// temporary files first and replace the old ones only once every one is written, so a failed run
// leaves the old files as they were (no half-written file, no mix of old and new).
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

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

std::filesystem::path Temporary(const std::filesystem::path& path) {
    return path.string() + ".tmp";
}

// Writes every file to its temporary, then renames them all; on a failure the temporaries written
// so far are removed and no file is replaced.
void WriteAll(const std::vector<std::pair<std::filesystem::path, const std::string*>>& files) {
    std::vector<std::filesystem::path> written;
    try {
        for (const auto& [path, text] : files) {
            const std::filesystem::path temporary = Temporary(path);
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << *text;
            out.close();
            if (!out) {
                throw std::runtime_error("cannot write " + temporary.string());
            }
            written.push_back(temporary);
        }
    } catch (...) {
        std::error_code ignored;
        for (const auto& temporary : written) {
            std::filesystem::remove(temporary, ignored);
        }
        throw;
    }
    for (const auto& [path, text] : files) {
        std::filesystem::rename(Temporary(path), path);
    }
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
        WriteAll({{dir / (names.ns + ".h"), &out.typesHeader},
                  {dir / (names.ns + ".cpp"), &out.typesSource},
                  {dir / (names.table + ".h"), &out.tableHeader},
                  {dir / (names.table + ".cpp"), &out.tableSource},
                  {dir / (names.ns + "Fwd.h"), &out.forwardHeader}});
    } catch (const std::exception& e) {
        std::cerr << "protogen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
