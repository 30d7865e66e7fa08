// Result codes of the statistics service's int operations.
#pragma once

namespace stats {

enum Result : int {
    kNotDone = 0,              // no server accepted; no Serverlist.ini; nothing queued ...
    kDone = 1,                 // accepted, queued or copied
    kNoProgramDirectory = 5,   // device report: the program directory is unknown
    kDeviceInputMissing = 10,  // device report: an input keyword is not in the info
    kEventInputMissing = 11,   // event: an input keyword is not in the info
    kDeviceSubmitMissing = 12, // device report: a submit keyword is not in the report
    kEventSubmitMissing = 13,  // event: a submit keyword is not in the record
    kException = 16,           // an exception left the operation's work
    kQueueFull = 18,           // more than 20 queue requests since the last list submission
    kQueueNoServerList = 20,   // queueing: Serverlist.ini does not exist
    kBufferTooSmall = 22,      // machine id: the buffer cannot hold the text (its length)
};

}  // namespace stats
