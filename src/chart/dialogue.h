#pragma once

namespace tavir::console {
class Console;
}

namespace tavir::chart {

// The program's main line: introduction, continue question, then charts
// until the user ends at the closing question.
void runDialogue(console::Console& console);

}  // namespace tavir::chart
