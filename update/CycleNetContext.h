#pragma once
#include <atomic>

class NetContext;
struct Settings;

// The network state of the running cycle, while its method runs; null otherwise.
// Set and cleared by the update thread; the stop operation closes its
// connections from the window thread.
NetContext* currentNetContext();

// Fills a cycle's context from its settings: user agent, internet check,
// FTP mode, logon script, upload type and the proxy.
void fillNetContext(NetContext& context, const Settings& settings);

// Publishes `context` (null withdraws it). Withdrawing waits for a stop that is
// closing the context's connections, so the context can be destroyed after.
void publishNetContext(NetContext* context);

// Closes the connections of the published context, if any (the stop operation).
void closeCurrentNetContext();
