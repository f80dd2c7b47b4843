// The numbered main-thread callback slots of UserHelper. The values are part of the interface:
// screens register by number, and the log names a slot by its enumerator.
#pragma once

#include <string_view>

enum class EmitType : int {
    ERROR = 1,      // lobby socket error (payload: the error text, std::string)
    CONNET = 2,     // lobby socket open (payload: empty)
    DISCONNET = 3,  // lobby socket closed without the client asking (payload: empty)
    SYNC_JUMP = 4,  // slots 4 to 16: kept for their numbers; nothing fills them
    SYNC_ATTACK = 5,
    SYNC_DIR = 6,
    SYNC_POS = 7,
    SYNC_REBORN = 8,
    SYNC_RESFRESH = 9,
    SYNC_PICKUP = 10,
    SYNC_ADDPOINTS = 11,
    SYNC_HP = 12,
    SYNC_DROP = 13,
    SYNC_LEAVE = 14,
    SYNC_HIT = 15,
    SYNC_ENTER = 16,
    SYNC_WORLDCHAT = 17,      // lobby push worldchatnotice
    SYNC_CHAT = 18,           // lobby push chatmsgnotice
    SYNC_UPDATETASK = 19,     // lobby push updatetask
    SYNC_PLAYERACTIONS = 20,  // battle push syncactions (FrameActions)
    SYNC_TIMEUP = 21,         // battle push timeup
    SYNC_MSGREMIND = 22,      // lobby push msgremind
    SYNC_PAYRESULT = 23,      // lobby push payresult
    ERRORCODE = 1000,         // a reply or push with a non-zero errno (payload: std::int64_t)
};

// The enumerator's name ("SYNC_TIMEUP"); the number in decimal for a value without one.
std::string_view EmitTypeName(EmitType type);
