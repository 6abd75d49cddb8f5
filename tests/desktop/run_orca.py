"""Starts Debian's Orca (/usr/bin/orca) with the arguments given, beside any other
Orca on the machine: Orca refuses to start while another process of the same user
is named "orca", and names itself so; other sessions on this machine (checks run
at the same time) may have one of their own on their own X server and bus."""

import importlib.machinery
import importlib.util
import sys

loader = importlib.machinery.SourceFileLoader("orca_launcher", "/usr/bin/orca")
spec = importlib.util.spec_from_loader("orca_launcher", loader)
launcher = importlib.util.module_from_spec(spec)
loader.exec_module(launcher)  # defines Orca's start-up without running it
launcher.otherOrcas = lambda: []
launcher.setProcessName = lambda name: False
sys.argv = ["orca"] + sys.argv[1:]
sys.exit(launcher.main())
