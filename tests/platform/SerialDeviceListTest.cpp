// The serial devices a user is offered: which nodes count, what is told about each, and
// the order they come in.
#include "SerialDeviceList.h"
#include "FakeDeviceTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::string> Lines(const std::vector<SerialDeviceList::Device>& devices,
                               const std::string& root) {
    std::vector<std::string> lines;
    for (const auto& device : devices) {
        std::string line = device.Describe();
        for (size_t at; (at = line.find(root)) != std::string::npos;)
            line.erase(at, root.size());
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(SerialDeviceListTest, ListsUsbAcmBluetoothAndRealUartsOnlyInNameOrder) {
    FakeDeviceTree tree;
    tree.AddUsb("ttyUSB10", "1-2", "0403", "6001", "FTDI", "FT232R USB UART", "A10K3Q1Z");
    tree.AddUsb("ttyUSB2", "1-1", "067b", "2303", "Prolific Technology Inc.",
                "USB-Serial Controller", "");
    tree.AddUsb("ttyACM0", "1-3", "1546", "01a7", "u-blox AG", "u-blox 7 - GPS/GNSS Receiver", "");
    tree.AddUart("ttyS0", "4", "port");      // a 16550A the kernel found
    tree.AddUart("ttyS1", "0", "port");      // an empty legacy slot
    tree.AddUart("ttyS2", "", "serial8250"); // an older kernel's placeholder
    tree.AddUart("ttyS3", "", "serial");     // an older kernel's real port
    tree.AddNode("rfcomm0");
    tree.AddNode("tty0");
    tree.AddNode("ttyUSB"); // no number: not a device of the kind
    tree.AddNode("ttyS1x");
    tree.AddById("usb-FTDI_FT232R_USB_UART_A10K3Q1Z-if00-port0", "../../ttyUSB10");
    tree.AddById("usb-gone-if00-port0", "../../ttyUSB7"); // dangling: skipped

    const std::vector<std::string> expected = {
        "/dev/ttyACM0  USB 1546:01a7  u-blox AG  u-blox 7 - GPS/GNSS Receiver",
        "/dev/rfcomm0  Bluetooth RFCOMM",
        "/dev/ttyS0  UART at 0x3F8",
        "/dev/ttyS3  UART at 0x3F8",
        "/dev/ttyUSB2  USB 067b:2303  Prolific Technology Inc.  USB-Serial Controller",
        "/dev/ttyUSB10  USB 0403:6001  FTDI  FT232R USB UART  serial A10K3Q1Z  by-id "
        "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Q1Z-if00-port0",
    };
    const std::string root = tree.Dev().substr(0, tree.Dev().size() - 4);
    EXPECT_EQ(Lines(SerialDeviceList(tree.Dev(), tree.Sys()).Scan(), root), expected);

    const auto usb = SerialDeviceList(tree.Dev(), tree.Sys()).ScanUsb();
    ASSERT_EQ(usb.size(), 3u);
    EXPECT_EQ(usb[2].PreferredName(),
              tree.Dev() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Q1Z-if00-port0");
    EXPECT_EQ(usb[1].PreferredName(), tree.Dev() + "/ttyUSB2");
}

TEST(SerialDeviceListTest, MissingFoldersGiveAnEmptyList) {
    EXPECT_TRUE(SerialDeviceList("/nonexistent/dev", "/nonexistent/sys").Scan().empty());
    FakeDeviceTree tree; // a /dev with no serial device and no by-id entries
    tree.AddNode("tty0");
    EXPECT_TRUE(SerialDeviceList(tree.Dev(), tree.Sys()).Scan().empty());
}
