#pragma once
// Where the tests find qv_proctool (see proctool.c for its commands).

#include "platform/WinPath.h"

#include <string>

namespace qvtest {

inline std::string ProcToolHost() { return std::string(QV_BIN_DIR) + "/qv_proctool"; }
inline std::string ProcToolWin() { return qv::platform::HostToWinPath(ProcToolHost()); }

} // namespace qvtest
