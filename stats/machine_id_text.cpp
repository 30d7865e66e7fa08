/*
 * "0123456789ABCDEF" becomes "0x01234567, 0x89ABCDEF"; characters after the sixteenth are ignored.
 */
#include "stats/machine_id_text.h"

namespace stats {

std::string MachIdText(const std::string& machId) {
    if (machId.size() < 16) return {};
    return "0x" + machId.substr(0, 8) + ", 0x" + machId.substr(8, 8);
}

}  // namespace stats
