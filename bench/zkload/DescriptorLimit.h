#pragma once

// Raises this process's soft descriptor limit towards `wanted`, and the hard limit as well where
// the process may; returns the soft limit in force afterwards.
unsigned long RaiseDescriptorLimit(unsigned long wanted);
