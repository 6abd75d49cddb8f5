#include "search/RowSink.h"
