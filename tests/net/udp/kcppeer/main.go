// An echo peer for the KCP interoperability test: an independent KCP implementation that sends
// every whole message it receives straight back, with the battle tuning.
//
//	kcppeer -conv N [-port P] [-seconds S]
//
// It binds 127.0.0.1:P (0 picks a free port), prints "port <n>" on standard output, serves one
// conversation, and stops when its standard input closes or after S seconds, whichever is first.
package main

import (
	"bufio"
	"flag"
	"fmt"
	"net"
	"os"
	"time"

	kcp "github.com/xtaci/kcp-go"
)

func main() {
	conv := flag.Uint("conv", 1, "conversation id")
	port := flag.Int("port", 0, "UDP port on 127.0.0.1 (0 picks one)")
	seconds := flag.Int("seconds", 60, "lifetime in seconds")
	flag.Parse()

	conn, err := net.ListenUDP("udp4", &net.UDPAddr{IP: net.IPv4(127, 0, 0, 1), Port: *port})
	if err != nil {
		fmt.Fprintln(os.Stderr, "kcppeer:", err)
		os.Exit(1)
	}
	defer conn.Close()
	fmt.Printf("port %d\n", conn.LocalAddr().(*net.UDPAddr).Port)
	os.Stdout.Sync()

	stop := make(chan struct{})
	go func() {
		bufio.NewReader(os.Stdin).ReadString('\n') // returns at end of input
		close(stop)
	}()
	deadline := time.Now().Add(time.Duration(*seconds) * time.Second)

	var client *net.UDPAddr
	k := kcp.NewKCP(uint32(*conv), func(buf []byte, size int) {
		if client != nil {
			conn.WriteToUDP(buf[:size], client)
		}
	})
	k.NoDelay(1, 10, 2, 1)
	k.WndSize(128, 128)
	k.SetMtu(1400)

	packet := make([]byte, 65536)
	message := make([]byte, 256*1024)
	for time.Now().Before(deadline) {
		select {
		case <-stop:
			return
		default:
		}
		conn.SetReadDeadline(time.Now().Add(5 * time.Millisecond))
		n, from, err := conn.ReadFromUDP(packet)
		if err == nil && n > 0 {
			client = from
			k.Input(packet[:n], true, false)
			for size := k.PeekSize(); size >= 0; size = k.PeekSize() {
				got := k.Recv(message)
				if got < 0 {
					break
				}
				k.Send(message[:got])
			}
		}
		k.Update()
	}
}
