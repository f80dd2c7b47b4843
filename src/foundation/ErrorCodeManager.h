// Turns a server error code into its dialog: codes 1 to 1000 offer re-login, codes above 1000 say
// the data is wrong, others are only logged. Its DealErrorCode is the callback of UserHelper's slot
// ERRORCODE, registered once by the lobby facade.
//
// Thread: main thread only. Lifetime: one stateless instance, created on first use, for the run.
#pragma once

#include <any>

class ErrorCodeManager {
public:
    static ErrorCodeManager& GetInstance();

    // obj: the code as std::int64_t. Logs "error :" and the code, then shows the dialog of its
    // range. Any other payload is logged and ignored (the frame goes on).
    void DealErrorCode(std::any obj);

private:
    ErrorCodeManager() = default;
};
