// The usage-statistics SDK stand-in: started once with the application key and the channel name;
// with its logging on it records what it is told to the engine log, and with a record file set it
// also appends every event to that file, one line each ("<event>" or "<event> <detail>").
//
// The application key is a secret: it is kept only to be handed to the SDK and never logged or
// shown (the log names the channel only).
//
// Thread: main thread only. Lifetime: static for the run.
#pragma once

#include <string>
#include <string_view>

namespace platform::stats {

class Statistics {
public:
    Statistics() = delete;

    // Starts the SDK (a second start replaces the first). Logs "statistics: started, channel <name>".
    static void Start(std::string_view appKey, std::string_view channel);
    // Switches the SDK's own logging on or off.
    static void SetLogEnabled(bool enabled);

    // Appends events to the file at `path` from now on (created when missing); empty stops it.
    static void SetRecordFile(std::string path);
    // Records one event of the client ("pause", "resume", "quit", ...). Ignored until started.
    static void Record(std::string_view event, std::string_view detail = {});

    static bool Started();
    static bool LogEnabled();
    static const std::string& Channel();
    // Whether the SDK was started with this key (tests; the key itself is not readable).
    static bool StartedWithKey(std::string_view appKey);
    // Forgets the start (tests).
    static void Reset();
};

}  // namespace platform::stats
