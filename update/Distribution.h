#pragma once

struct Settings;

// Copies the updated files on to the further destinations; 1 on success.
int distributeUpdate(Settings& settings);
