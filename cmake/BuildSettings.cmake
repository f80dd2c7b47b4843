# Build settings: hosts, keys and passwords of the client are cache variables written into a
# generated header (build/gen/settings/BuildSettings.h). The defaults point at the loopback test
# server; no real secret is ever committed.

set(CLIENT_LOBBY_SCHEME "ws" CACHE STRING "Scheme of the lobby WebSocket (ws or wss)")
set(CLIENT_SERVER_HOST "127.0.0.1" CACHE STRING "Game server host for every channel but QB_TENCENT")
set(CLIENT_SERVER_HOST_TENCENT "127.0.0.1" CACHE STRING "Game server host for the channel QB_TENCENT")
set(CLIENT_LOBBY_PORT "8889" CACHE STRING "Lobby WebSocket port")
set(CLIENT_BATTLE_PORT "8964" CACHE STRING "Battle KCP/UDP port")
set(CLIENT_UPDATE_URL "http://127.0.0.1:8890/update.php" CACHE STRING "Update-check endpoint")
set(CLIENT_ASSET_URL "http://127.0.0.1:8890/Asset" CACHE STRING "Asset server root (ends in /Asset)")
set(CLIENT_RECEIPT_URL "https://127.0.0.1:8890/quibbo/apple/verifyreceipt.php" CACHE STRING "Receipt verification endpoint (https)")
# The receipt endpoint's certificate is checked unless this is switched off; CA file: the trusted
# certificates in PEM (empty: the system's).
option(CLIENT_RECEIPT_TLS_VERIFY "Check the receipt endpoint's certificate" ON)
set(CLIENT_RECEIPT_CA_FILE "" CACHE STRING "PEM file of the certificates trusted for the receipt endpoint")
if(CLIENT_RECEIPT_TLS_VERIFY)
  set(CLIENT_RECEIPT_TLS_VERIFY_VALUE true)
else()
  set(CLIENT_RECEIPT_TLS_VERIFY_VALUE false)
endif()
set(CLIENT_STATS_APP_KEY "local-dev-key" CACHE STRING "Usage-statistics application key")
set(CLIENT_ARCHIVE_PASSWORD "local-dev-password" CACHE STRING "Password of the packaged asset archive")
# The login screen's test accounts: compiled in only with the option on; none are built in.
option(CLIENT_TEST_ACCOUNT_LOGIN "Build the manual panel's test-account path" OFF)
set(CLIENT_TEST_ACCOUNTS "" CACHE STRING "Test account names, comma-separated (with CLIENT_TEST_ACCOUNT_LOGIN)")
set(CLIENT_TEST_ACCOUNT_PASSWORD "" CACHE STRING "The test accounts' shared password (with CLIENT_TEST_ACCOUNT_LOGIN)")
if(CLIENT_TEST_ACCOUNT_LOGIN)
  set(CLIENT_TEST_ACCOUNT_LOGIN_VALUE 1)
else()
  set(CLIENT_TEST_ACCOUNT_LOGIN_VALUE 0)
endif()

configure_file("${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in" "${CMAKE_BINARY_DIR}/gen/settings/BuildSettings.h" @ONLY)
add_library(client_settings INTERFACE)
target_include_directories(client_settings INTERFACE "${CMAKE_BINARY_DIR}/gen")
