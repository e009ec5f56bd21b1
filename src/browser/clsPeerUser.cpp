// clsPeerUser: the platform's word on a connection's owner, in the terms the
// loopback server decides by.
#include "browser/clsPeerUser.h"

#include "platform/clsPlatformPeer.h"

TPeerUser PeerUserOf(std::uintptr_t Sock) {
  switch (PeerOwnerOf(static_cast<TSocketHandle>(Sock))) {
    case TPeerOwner::Same: return TPeerUser::Same;
    case TPeerOwner::Other: return TPeerUser::Other;
    case TPeerOwner::Unknown: break;
  }
  return TPeerUser::Unknown;
}
