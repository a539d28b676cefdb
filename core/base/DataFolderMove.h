#pragma once

namespace lumetry {

// What the start-up step did with the data folder of the former name.
enum class DataFolderMove { move, nothingToMove, keepBoth };

}  // namespace lumetry
