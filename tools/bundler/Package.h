// The application's asset package and the asset server's root: the password-protected archive
// "Assetbundle.zip" of a built "Res" folder, the version file "VersionFile.json" and the checksum
// list "MD5File.json" naming the archive.
//
// Thread: any thread; not for two writes into one folder at once.
#pragma once

#include <string>

namespace bundler {

// Packs every file below resFolder (the bundles and the manifest bundle, names relative to it, in
// name order) into packageFolder/Assetbundle.zip with password (AES-256), writes
// packageFolder/VersionFile.json with version (a decimal number such as "1.2") and then
// packageFolder/MD5File.json. False, and *error, on failure (an empty resFolder, a bad version).
bool WritePackage(const std::string& resFolder, const std::string& packageFolder, const std::string& version,
                  const std::string& password, std::string* error);

}  // namespace bundler
