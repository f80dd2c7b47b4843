#include "platform/websocket/StreamConnection.h"

namespace platform::websocket {

std::shared_ptr<Connection> MakePlainConnection(Url url, Events events, int timeoutMs) {
    return std::make_shared<StreamConnection<false>>(std::move(url), std::move(events), timeoutMs);
}

}  // namespace platform::websocket
