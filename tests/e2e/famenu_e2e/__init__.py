"""Drives the real program from outside: an X server of its own, the SQL Server
stand-in, keys and clicks through xdotool, and what the windows show read back
through the accessibility bus."""
