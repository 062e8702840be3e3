# Sourced by the benchmarks: `port`, a random port for a benchmark's local
# servers (it may use up to port + 5: the TLS server takes five). The test peers' blocks take 10000-31999
# (tests/peers/Peers.cmake) and outgoing connections start at 32768, so the
# benchmarks keep to 32000-32767 and never meet a test running meanwhile.
port=$((32000 + (RANDOM % 127) * 6))
