# rotctld_lib.sh: sourced by end-to-end scripts that need a rotator. start_rotctld runs
# Hamlib's rotctld with its dummy rotator on 127.0.0.1 at a free port ($port, its process
# $rotctld_pid) and waits until it accepts; stop_rotctld ends it where it still runs.
start_rotctld() {
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  rotctld -m 1 -T 127.0.0.1 -t "$port" >/dev/null 2>&1 &
  rotctld_pid=$!
  for _ in $(seq 250); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.02
  done
  echo "rotctld does not accept on port $port"; return 1
}
stop_rotctld() {
  if [ -n "${rotctld_pid:-}" ] && kill -0 "$rotctld_pid" 2>/dev/null; then kill "$rotctld_pid"; fi
}
