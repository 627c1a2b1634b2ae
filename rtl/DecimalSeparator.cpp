/*
 * Defines the process-wide separator, which starts as a comma.
 */
#include "rtl/DecimalSeparator.h"

char DecimalSeparator = ',';
