// Compiled against the log's own headers: what it may include builds.
#include "engine/Log.h"
#include "system/core/log/DB.h"

int AllowedProbe() { return DB::LOG_FILE_SIZE > 0 ? 1 : 0; }
