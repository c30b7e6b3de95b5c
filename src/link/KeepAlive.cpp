#include "link/KeepAlive.h"
#include "link/InterfaceLibrary.h"

#include "link/StatusCode.h"

namespace {
constexpr std::int32_t kBusStatusSelector = 1;
}

void KeepAliveTick(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  // Only a link that carried no traffic for a whole tick is probed; the status is kept
  // silently for the next step to overwrite.
  if (rec.MsgSentFlg == 0 && rec.budlink != 0) {
    std::int32_t status = 0;
    rec.Er = LowWord(u.lib.queryBusStatus(rec.budlink, kBusStatusSelector, status));
  }
  rec.MsgSentFlg = 0;
}
