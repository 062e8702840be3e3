# Sourced by the benchmarks: `port`, a random even port for a benchmark's local
# servers (it may use port + 1 too). The test peers' blocks take 10000-31999
# (tests/peers/Peers.cmake) and outgoing connections start at 32768, so the
# benchmarks keep to 32000-32767 and never meet a test running meanwhile.
port=$((32000 + (RANDOM % 383) * 2))
