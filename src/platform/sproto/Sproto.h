// The whole sproto layer: codec errors, 0-packing, the body encoder and decoder, the message base,
// protocol tables and the RPC layer.
#pragma once

#include "platform/sproto/CodecError.h"
#include "platform/sproto/Decoder.h"
#include "platform/sproto/Encoder.h"
#include "platform/sproto/Pack.h"
#include "platform/sproto/ProtocolTable.h"
#include "platform/sproto/Rpc.h"
#include "platform/sproto/SprotoTypeBase.h"
