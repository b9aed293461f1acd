# The folders of natport each folder may include, besides its own. A folder's
# list holds the lists of the folders in it, since their headers include those.
set(kb_natport_uses_text "")
set(kb_natport_uses_console "")
set(kb_natport_uses_terminal "")
set(kb_natport_uses_keyring "")
set(kb_natport_uses_store "text")
set(kb_natport_uses_formats "text")
set(kb_natport_uses_dav "formats;console;terminal;keyring;text")
set(kb_natport_uses_commands "dav;store;formats;console;terminal;keyring;text")
set(kb_natport_folders text console terminal keyring store formats dav commands)
