'''Holds the bus name org.bluez on the system bus and never answers a call, as a bluetoothd that has hung does.

Run:  /usr/bin/python3 silent_bluez.py   (with DBUS_SYSTEM_BUS_ADDRESS naming a private bus)
'''
import time

import dbus

bus = dbus.SystemBus()
if bus.request_name('org.bluez', dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    raise SystemExit('org.bluez is taken')
# No main loop runs, so the calls that arrive stay unread and unanswered.
while True:
    time.sleep(3600)
