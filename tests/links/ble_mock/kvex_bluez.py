'''python-dbusmock template for the Bluetooth LE link tests: the stock bluez5 template plus an adapter hci0
and three LE devices that show up while a scan runs.

  C0:FF:EE:00:00:01 "KVEX"    service FFE0, characteristic FFE1 (notify + write) with its CCCD; its RSSI is
                              updated several times during a scan, so it is the last "KVEX" reported.
  C0:FF:EE:00:00:02 "KVEX"    a second device of the same name, reported once, without GATT services.
  C0:FF:EE:00:00:03 "KVEX-C"  a UART-style service whose notify characteristic has no FFE1/FFE7 UUID and is
                              found only through its CCCD.
  C0:FF:EE:00:00:04           no name: as bluetoothd does, its Alias is the address with dashes.

Subscribing (StartNotify) sends the device's notifications 100 ms apart. WriteValue calls are logged as
"KVEX WriteValue b'...'". The test drops a link with the mock method
    org.bluez.Mock.DropLink(address)
which makes the device report Connected = false, as a device going out of range does.

Run:  /usr/bin/python3 -m dbusmock --system -t ./kvex_bluez.py -l mock.log
(with DBUS_SYSTEM_BUS_ADDRESS pointing at a private dbus-daemon)
'''
import dbus
from gi.repository import GLib

from dbusmock import mockobject
from dbusmock import OBJECT_MANAGER_IFACE
from dbusmock.templates import bluez5
# re-export everything the bluez5 template defines (BUS_NAME, MAIN_OBJ, SYSTEM_BUS, IS_OBJECT_MANAGER, ...)
from dbusmock.templates.bluez5 import *  # noqa: F401,F403

DEVICE_IFACE = 'org.bluez.Device1'
ADAPTER_IFACE = 'org.bluez.Adapter1'
SERVICE_IFACE = 'org.bluez.GattService1'
CHAR_IFACE = 'org.bluez.GattCharacteristic1'
DESC_IFACE = 'org.bluez.GattDescriptor1'
MOCK_IFACE = 'org.bluez.Mock'
CCCD_UUID = '00002902-0000-1000-8000-00805f9b34fb'

ADAPTER = 'hci0'

METER_NOTIFICATIONS = [
    b'315.6 m/s nr 1\r\n',
    b'316.2 m/s nr 2\r\n',
    b'314.9 m/s nr 3\r\n',
    b'317.',                  # one line split over two notifications
    b'4 m/s nr 4\r\n',
    b'AB\x00\x80',            # not text: shown as a hex line
]

DEVICES = {
    'C0:FF:EE:00:00:01': {
        'name': 'KVEX', 'appear_ms': 300, 'rssi': [-70, -66, -62, -58, -55], 'rssi_first_ms': 700,
        'gatt': ('0000ffe0-0000-1000-8000-00805f9b34fb', '0000ffe1-0000-1000-8000-00805f9b34fb'),
        'notifications': METER_NOTIFICATIONS,
    },
    'C0:FF:EE:00:00:02': {
        'name': 'KVEX', 'appear_ms': 500, 'rssi': [], 'rssi_first_ms': 0,
        'gatt': None, 'notifications': [],
    },
    'C0:FF:EE:00:00:03': {
        'name': 'KVEX-C', 'appear_ms': 400, 'rssi': [], 'rssi_first_ms': 0,
        'gatt': ('6e400001-b5a3-f393-e0a9-e50e24dcca9e', '6e400003-b5a3-f393-e0a9-e50e24dcca9e'),
        'notifications': [b'320.5 m/s nr 1\n'],
    },
    'C0:FF:EE:00:00:04': {
        'name': '', 'appear_ms': 450, 'rssi': [], 'rssi_first_ms': 0,
        'gatt': None, 'notifications': [],
    },
}


def dev_path(address):
    return f'/org/bluez/{ADAPTER}/dev_' + address.replace(':', '_')


def gatt_paths(address):
    svc = dev_path(address) + '/service000c'
    chr_ = svc + '/char000d'
    return svc, chr_, chr_ + '/desc000f'


def ay(data, variant_level=1):
    return dbus.Array([dbus.Byte(b) for b in data], signature='y', variant_level=variant_level)


def emit_added(path, iface, props):
    mockobject.objects['/'].EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesAdded', 'oa{sa{sv}}',
                                       [dbus.ObjectPath(path), {iface: props}])


def set_props(obj, iface, changed):
    obj.props[iface].update(changed)
    obj.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as', [iface, changed, []])


# ---- GATT method implementations (called as fn(self, *args)) --------------
def char_read(self, _opts):
    return self.props[CHAR_IFACE]['Value']


def char_write(self, value, opts):
    self.log(f'KVEX WriteValue {bytes(value)!r} opts={dict(opts)}')


def send_notification(chr_obj, data):
    if chr_obj.props[CHAR_IFACE]['Notifying']:
        set_props(chr_obj, CHAR_IFACE, {'Value': ay(data)})
        chr_obj.log(f'KVEX notify {data!r}')
    return False


def make_start_notify(address):
    def start_notify(self):
        set_props(self, CHAR_IFACE, {'Notifying': dbus.Boolean(True, variant_level=1)})
        for i, data in enumerate(DEVICES[address]['notifications']):
            GLib.timeout_add(100 * (i + 1), send_notification, self, data)
    return start_notify


def stop_notify(self):
    set_props(self, CHAR_IFACE, {'Notifying': dbus.Boolean(False, variant_level=1)})


def desc_read(self, _opts):
    return self.props[DESC_IFACE]['Value']


def desc_write(self, value, _opts):
    self.props[DESC_IFACE]['Value'] = ay(value)


def add_gatt(mock, address):
    service_uuid, char_uuid = DEVICES[address]['gatt']
    svc_path, chr_path, dsc_path = gatt_paths(address)
    svc = {'UUID': dbus.String(service_uuid, variant_level=1),
           'Device': dbus.ObjectPath(dev_path(address), variant_level=1),
           'Primary': dbus.Boolean(True, variant_level=1),
           'Includes': dbus.Array([], signature='o', variant_level=1)}
    mock.AddObject(svc_path, SERVICE_IFACE, svc, [])
    emit_added(svc_path, SERVICE_IFACE, svc)

    chr_ = {'UUID': dbus.String(char_uuid, variant_level=1),
            'Service': dbus.ObjectPath(svc_path, variant_level=1),
            'Value': ay(b''),
            'Notifying': dbus.Boolean(False, variant_level=1),
            'Flags': dbus.Array(['notify', 'write'], signature='s', variant_level=1)}
    mock.AddObject(chr_path, CHAR_IFACE, chr_, [
        ('ReadValue', 'a{sv}', 'ay', char_read),
        ('WriteValue', 'aya{sv}', '', char_write),
        ('StartNotify', '', '', make_start_notify(address)),
        ('StopNotify', '', '', stop_notify),
    ])
    emit_added(chr_path, CHAR_IFACE, chr_)

    dsc = {'UUID': dbus.String(CCCD_UUID, variant_level=1),
           'Characteristic': dbus.ObjectPath(chr_path, variant_level=1),
           'Value': ay(b'\x00\x00'),
           'Flags': dbus.Array(['read', 'write'], signature='s', variant_level=1)}
    mock.AddObject(dsc_path, DESC_IFACE, dsc, [
        ('ReadValue', 'a{sv}', 'ay', desc_read),
        ('WriteValue', 'aya{sv}', '', desc_write),
    ])
    emit_added(dsc_path, DESC_IFACE, dsc)


def link_down(device_obj, address):
    '''The device reports the link gone; a subscription ends with it.'''
    if DEVICES[address]['gatt']:
        chr_path = gatt_paths(address)[1]
        if chr_path in mockobject.objects:
            stop_notify(mockobject.objects[chr_path])
    set_props(device_obj, DEVICE_IFACE, {'ServicesResolved': dbus.Boolean(False, variant_level=1),
                                         'Connected': dbus.Boolean(False, variant_level=1)})


# ---- Device1.Connect/Disconnect replacing the template's versions ---------
def make_connect(address):
    def dev_connect(self):
        if self.props[DEVICE_IFACE]['Connected']:
            raise dbus.exceptions.DBusException('Already Connected', name='org.bluez.Error.AlreadyConnected')
        set_props(self, DEVICE_IFACE, {'Connected': dbus.Boolean(True, variant_level=1)})
        self.log(f'KVEX connected {address}')
        if DEVICES[address]['gatt'] and gatt_paths(address)[0] not in mockobject.objects:
            add_gatt(mockobject.objects['/'], address)
        # real bluetoothd sets ServicesResolved after GATT discovery; Qt waits for it
        GLib.timeout_add(50, lambda: set_props(self, DEVICE_IFACE,
                                               {'ServicesResolved': dbus.Boolean(True, variant_level=1)}) and False)
    return dev_connect


def make_disconnect(address):
    def dev_disconnect(self):
        link_down(self, address)
    return dev_disconnect


def update_rssi(address, value):
    path = dev_path(address)
    if path in mockobject.objects:
        set_props(mockobject.objects[path], DEVICE_IFACE, {'RSSI': dbus.Int16(value, variant_level=1)})
    return False


def appear(address):
    path = dev_path(address)
    if path not in mockobject.objects:
        alias = DEVICES[address]['name'] or address.replace(':', '-')
        mockobject.objects['/'].AddDevice(ADAPTER, address, alias)
        dev = mockobject.objects[path]
        dev.AddMethod(DEVICE_IFACE, 'Connect', '', '', make_connect(address))
        dev.AddMethod(DEVICE_IFACE, 'Disconnect', '', '', make_disconnect(address))
    return False


def adapter_start_discovery(self):
    bluez5.StartDiscovery(self)
    for address, device in DEVICES.items():
        GLib.timeout_add(device['appear_ms'], appear, address)
        for i, value in enumerate(device['rssi']):
            GLib.timeout_add(device['rssi_first_ms'] + 200 * i, update_rssi, address, value)


def drop_link(self, address):
    path = dev_path(address)
    if path not in mockobject.objects:
        raise dbus.exceptions.DBusException(f'no device {address}', name='org.bluez.Error.DoesNotExist')
    self.log(f'KVEX drop {address}')
    link_down(mockobject.objects[path], address)


def load(mock, parameters):
    bluez5.load(mock, parameters)
    mockobject.objects['/'] = mock   # __main__ only registers '/' after load()
    mock.AddAdapter(ADAPTER, 'velora-test-host')
    adapter = mockobject.objects[f'/org/bluez/{ADAPTER}']
    adapter.AddMethod(ADAPTER_IFACE, 'StartDiscovery', '', '', adapter_start_discovery)
    mock.AddMethod(MOCK_IFACE, 'DropLink', 's', '', drop_link)
