// How a benchmarked program says "my window is completely painted": it sets
// the named event the benchmark passed as its first argument.
#pragma once

namespace bench {

void SignalFirstPaint();

}  // namespace bench
