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
#define IDM_ROLLBACK 40009

// Tray icons: idle, error, busy frame, new anti-virus version, waiting.
#define IDI_TRAY_IDLE 108
#define IDI_TRAY_ERROR 109
#define IDI_TRAY_BUSY 110
#define IDI_TRAY_NEW_VERSION 111
#define IDI_TRAY_WAITING 112
// Idle, but the bases are older than "StaleBasesDays".
#define IDI_TRAY_STALE 113

// Dialogs and their controls (dialogs.rc).
#define IDD_PAGE_MAIN 118
#define IDD_PAGE_MORE 119
#define IDD_PAGE_DISTRIBUTION 120
#define IDD_PAGE_LOG 121
#define IDD_PROGRESS 125
#define IDI_LOCK 126
#define IDI_LOCK_THEMED 127
#define IDC_POINTING_HAND 32649

// The sheet's own buttons, translated like controls.
#define IDC_SHEET_APPLY 12321

// Page "Основные".
#define IDC_DESTINATION 1002
#define IDC_DESTINATION_BROWSE 1003
#define IDC_SOURCE 1004
#define IDC_PROXY 1005
#define IDC_SOURCE_BROWSE 1006
#define IDC_UPDATE_TXT 1011
#define IDC_USE_METHOD 1012
#define IDC_FTP_PASSIVE 1014
#define IDC_BOOT 1021
#define IDC_AUTO_UPDATE 1027
#define IDC_UPDATE_INTERVAL 1028
#define IDC_AUTOSTART 1030
#define IDC_EXIT_AFTER_UPDATE 1033
#define IDC_UPDATE_METHOD 1036
#define IDC_USE_PROXY 1039
#define IDC_SOURCE_LABEL 1050
#define IDC_DESTINATION_LABEL 1051
#define IDC_SOURCE_LOCK 1504
#define IDC_PROXY_LOCK 1505

// Page "Дополнительные".
#define IDC_SHOW_SPLASH 1042
#define IDC_HIDE_ICON 1043
#define IDC_WAIT_INET 1044
#define IDC_SKIP_MAIN_BASE 1045
#define IDC_SKIP_FIRST_BASE 1046
#define IDC_WARN_NEW_VER 1047
#define IDC_SAVE_OLD_BASES 1048
#define IDC_EXIT_PROGRAM 1049
#define IDC_NEW_VERSION_GROUP 1052
#define IDC_LOG_EMPTY_UPDATES 1054
#define IDC_USE_ZOLK_LST 1055
#define IDC_AUTO_DRWEB_VER 1058
#define IDC_DRWEB_VER 1059
#define IDC_ENABLE_FILTER 1060
#define IDC_LANGUAGE 1062
#define IDC_LANGUAGE_LABEL 1063
#define IDC_SKIP_FIRST_BEFORE 1064
#define IDC_STALE_BASES_DAYS 1065
#define IDC_STALE_BASES_LABEL 1066

// Page "Рассылка" (1002 is its "Править" button there).
#define IDC_DESTINATION_EDIT 1002
#define IDC_DESTINATIONS 1015
#define IDC_ENABLE_ADDITIONAL_PATH 1016
#define IDC_DESTINATION_ADD_FOLDER 1017
#define IDC_DESTINATION_DELETE 1018
#define IDC_DESTINATION_ENTRY 1019
#define IDC_DESTINATION_ADD 1020
#define IDC_DESTINATION_ENTRY_LABEL 1053
#define IDC_DESTINATION_LOCK 1519

// Page "Журнал".
#define IDC_LOG_LINES 1031
#define IDC_LOG_CLEAR 1032
#define IDC_LOG_LIMITED 1037
#define IDC_LOG_LIMIT 1038

// The progress window.
#define IDC_PROGRESS_TEXT 1040
#define IDC_PROGRESS_STOP 1056
#define IDC_PROGRESS_HIDE 1057
#define IDC_PROGRESS_BAR 1061
