#pragma once
// The number of cores this process may run on: its CPU affinity (taskset, a container's or a batch system's
// CPU set), not every core the machine has. At least 1.
unsigned UsableCores();
