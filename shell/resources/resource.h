#pragma once
// Resource and command numbers of zolk.exe, shared by the resource scripts and
// the code. Numbers that the language files name must not change.

// The tray menu and its commands.
#define IDR_TRAY_MENU 105
#define IDM_UPDATE 40004
#define IDM_STOP 40005
#define IDM_SETTINGS 40006
#define IDM_EXIT 40007
#define IDM_LOG 40008

// Tray icons: idle, error, busy frame, new anti-virus version, waiting.
#define IDI_TRAY_IDLE 108
#define IDI_TRAY_ERROR 109
#define IDI_TRAY_BUSY 110
#define IDI_TRAY_NEW_VERSION 111
#define IDI_TRAY_WAITING 112

// Dialogs and their controls follow from here (dialogs.rc).
