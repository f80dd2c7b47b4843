// What the launcher tells the engine about the running application: its folders, platform name,
// version, frame-rate target, and the quit request.
//
// The launcher sets the values before the first frame; game code reads them. Reads and writes are
// thread-safe (values are copied out under a lock).
#pragma once

#include <string>

namespace engine {

class Application {
public:
    // Writable folder for downloaded assets, settings and databases (no trailing slash).
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Read-only folder of the content packaged with the application.
    static std::string StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    // The application's data folder (StreamingAssetsPath defaults to it + "/StreamingAssets").
    static std::string DataPath();
    static void SetDataPath(std::string path);

    // The name of the running platform, "LinuxPlayer" on the desktop.
    static std::string Platform();
    static void SetPlatform(std::string name);
    // The application's version string ("1.0.0" unless the launcher sets one).
    static std::string Version();
    static void SetVersion(std::string version);

    // Frames per second that the launcher paces the loop at (30 by default; <= 0 means unpaced).
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Screen sleep time-out in seconds (-1: never sleep; -2, the default: the system setting). Kept
    // for the window backend.
    static int SleepTimeout();
    static void SetSleepTimeout(int seconds);

    // Asks the launcher to leave the frame loop after the current frame.
    static void Quit();
    static bool QuitRequested();
    // Restores every value to its default (tests).
    static void ResetForTests();
};

}  // namespace engine
