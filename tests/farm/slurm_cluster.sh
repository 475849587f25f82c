# shellcheck shell=bash
# A one-node Slurm cluster for the tests, in a folder of its own: munge with a key made for it, slurmctld and
# slurmd on the loopback address with a generated slurm.conf (no cgroups: proctrack/linuxproc, task/none).
# Sourced by a test:
#   slurm_cluster_start DIR   starts it (DIR must be empty and private); exports SLURM_CONF; false with the
#                             daemons' logs on standard error when it does not come up
#   slurm_cluster_stop DIR    stops every daemon it started, whatever state they are in
# The daemons run as root, as CI does; their ports are free ones picked at start, so two clusters never meet.

# A TCP port no socket of this machine is bound to (from the kernel's socket tables), above the usual services.
slurm_cluster_free_port() {
  local port hex
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 30000))
    hex=$(printf ':%04X ' "$port")
    if ! cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk '{print $2}' | grep -q "${hex% }$"; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

slurm_cluster_wait() { # seconds, command...
  local tries=$(($1 * 10))
  shift
  while ((tries-- > 0)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

slurm_cluster_start() {
  local dir=$1
  mkdir -p "$dir/munge" "$dir/state" "$dir/spool"
  chmod 0700 "$dir" "$dir/munge"
  # The key stays in the cluster's private folder, readable by its owner only.
  head -c 1024 /dev/urandom >"$dir/munge/munge.key"
  chmod 0400 "$dir/munge/munge.key"
  munged --foreground --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.socket" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/munge.seed" >>"$dir/munge/munged.out" 2>&1 &
  echo $! >"$dir/daemons.pids"
  slurm_cluster_wait 10 test -S "$dir/munge/munge.socket" || { cat "$dir/munge/munged.log" >&2; return 1; }

  local ctld_port slurmd_port
  ctld_port=$(slurm_cluster_free_port) && slurmd_port=$(slurm_cluster_free_port) || return 1
  while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(slurm_cluster_free_port); done
  cat >"$dir/slurm.conf" <<EOF
ClusterName=vexatest
SlurmctldHost=localhost
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
MinJobAge=600
KillWait=2
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$dir/slurm.conf
  slurmctld -D -i -f "$SLURM_CONF" >>"$dir/slurmctld.log" 2>&1 &
  echo $! >>"$dir/daemons.pids"
  slurmd -D -N localhost -f "$SLURM_CONF" >>"$dir/slurmd.log" 2>&1 &
  echo $! >>"$dir/daemons.pids"
  if ! slurm_cluster_wait 30 sh -c 'sinfo -h -N -o %T | grep -Eq "^(idle|mixed|allocated)"'; then
    echo "slurm_cluster: the cluster did not come up" >&2
    tail -n 20 "$dir/slurmctld.log" "$dir/slurmd.log" >&2
    return 1
  fi
}

slurm_cluster_stop() {
  local dir=$1 pid
  [ -f "$dir/daemons.pids" ] || return 0
  # The jobs go first, so that no job step outlives the daemons; then the daemons, newest first.
  export SLURM_CONF=$dir/slurm.conf
  scancel --quiet --full --user="$(id -un)" 2>/dev/null || true
  slurm_cluster_wait 20 sh -c '[ -z "$(squeue -h -o %i)" ]' || true
  for pid in $(tac "$dir/daemons.pids"); do kill "$pid" 2>/dev/null || true; done
  for pid in $(tac "$dir/daemons.pids"); do
    slurm_cluster_wait 10 sh -c "! kill -0 $pid" || kill -9 "$pid" 2>/dev/null || true
  done
  rm -f "$dir/daemons.pids"
}
