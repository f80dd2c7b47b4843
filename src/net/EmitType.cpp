/*
 * Turns a callback slot number into text for the log, spelled exactly as the enumerator, or into
 * decimal digits when no enumerator has that value.
 */
#include "net/EmitType.h"

#include <string>

std::string_view EmitTypeName(EmitType type) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new slot missing here. The returned literals stay valid for the whole run.
    switch (type) {
        case EmitType::ERROR:
            return "ERROR";
        case EmitType::CONNET:
            return "CONNET";
        case EmitType::DISCONNET:
            return "DISCONNET";
        case EmitType::SYNC_JUMP:
            return "SYNC_JUMP";
        case EmitType::SYNC_ATTACK:
            return "SYNC_ATTACK";
        case EmitType::SYNC_DIR:
            return "SYNC_DIR";
        case EmitType::SYNC_POS:
            return "SYNC_POS";
        case EmitType::SYNC_REBORN:
            return "SYNC_REBORN";
        case EmitType::SYNC_RESFRESH:
            return "SYNC_RESFRESH";
        case EmitType::SYNC_PICKUP:
            return "SYNC_PICKUP";
        case EmitType::SYNC_ADDPOINTS:
            return "SYNC_ADDPOINTS";
        case EmitType::SYNC_HP:
            return "SYNC_HP";
        case EmitType::SYNC_DROP:
            return "SYNC_DROP";
        case EmitType::SYNC_LEAVE:
            return "SYNC_LEAVE";
        case EmitType::SYNC_HIT:
            return "SYNC_HIT";
        case EmitType::SYNC_ENTER:
            return "SYNC_ENTER";
        case EmitType::SYNC_WORLDCHAT:
            return "SYNC_WORLDCHAT";
        case EmitType::SYNC_CHAT:
            return "SYNC_CHAT";
        case EmitType::SYNC_UPDATETASK:
            return "SYNC_UPDATETASK";
        case EmitType::SYNC_PLAYERACTIONS:
            return "SYNC_PLAYERACTIONS";
        case EmitType::SYNC_TIMEUP:
            return "SYNC_TIMEUP";
        case EmitType::SYNC_MSGREMIND:
            return "SYNC_MSGREMIND";
        case EmitType::SYNC_PAYRESULT:
            return "SYNC_PAYRESULT";
        case EmitType::ERRORCODE:
            return "ERRORCODE";
    }
    // Not an enumerator: the number itself (kept for the rest of the run, one text per value).
    static thread_local std::string number;
    // The enum has a fixed underlying type, so a cast from any int is valid and can arrive here:
    // 24 gives "24". Static storage lets the view outlive the call, and each thread has its own
    // string, holding the latest such value it asked for.
    number = std::to_string(static_cast<int>(type));
    return number;
}
