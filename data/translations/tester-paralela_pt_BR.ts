<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>ConnectorAccessible</name>
    <message>
        <source>Pin %1, ground</source>
        <translation>Pino %1, terra</translation>
    </message>
    <message>
        <source>Pin %1, %2</source>
        <translation>Pino %1, %2</translation>
    </message>
    <message>
        <source>high</source>
        <translation>alto</translation>
    </message>
    <message>
        <source>low</source>
        <translation>baixo</translation>
    </message>
    <message>
        <source>output</source>
        <translation>saída</translation>
    </message>
    <message>
        <source>input</source>
        <translation>entrada</translation>
    </message>
    <message>
        <source>DB-25 connector</source>
        <translation>Conector DB-25</translation>
    </message>
</context>
<context>
    <name>ConnectorWidget</name>
    <message>
        <source>%1
input</source>
        <translation>%1
entrada</translation>
    </message>
    <message>
        <source>Seen from the back of the PC (female connector) · click an input to switch it</source>
        <translation>Visto de trás do PC (conector fêmea) · clique em uma entrada para alterná-la</translation>
    </message>
    <message>
        <source>Seen from the back of the PC (female connector)</source>
        <translation>Visto de trás do PC (conector fêmea)</translation>
    </message>
    <message>
        <source>high level</source>
        <translation>nível alto</translation>
    </message>
    <message>
        <source>low level</source>
        <translation>nível baixo</translation>
    </message>
    <message>
        <source>ground (GND)</source>
        <translation>terra (GND)</translation>
    </message>
    <message>
        <source>input high</source>
        <translation>entrada alta</translation>
    </message>
    <message>
        <source>low</source>
        <comment>input low</comment>
        <translation>baixa</translation>
    </message>
    <message>
        <source>Pin %1 is wired by the plug to pin %2, which drives it: a click does not switch it.</source>
        <translation>O pino %1 está ligado pelo plugue ao pino %2, que o controla: um clique não o alterna.</translation>
    </message>
</context>
<context>
    <name>LoopbackPlug</name>
    <message>
        <source>unknown plug &quot;%1&quot;: give %2, or output-input pairs such as 2-15,3-13</source>
        <translation>plugue desconhecido &quot;%1&quot;: indique %2, ou pares saída-entrada como 2-15,3-13</translation>
    </message>
    <message>
        <source>bad pair &quot;%1&quot;: a pair is an output pin, a dash and an input pin, such as 2-15</source>
        <translation>par inválido &quot;%1&quot;: um par é um pino de saída, um hífen e um pino de entrada, como 2-15</translation>
    </message>
    <message>
        <source>bad pair &quot;%1&quot;: pin %2 is no output (the outputs are pins 1 to 9, 14, 16 and 17)</source>
        <translation>par inválido &quot;%1&quot;: o pino %2 não é uma saída (as saídas são os pinos 1 a 9, 14, 16 e 17)</translation>
    </message>
    <message>
        <source>bad pair &quot;%1&quot;: pin %2 is no input (the inputs are pins 10, 11, 12, 13 and 15)</source>
        <translation>par inválido &quot;%1&quot;: o pino %2 não é uma entrada (as entradas são os pinos 10, 11, 12, 13 e 15)</translation>
    </message>
    <message>
        <source>bad pair &quot;%1&quot;: input %2 is already wired to pin %3</source>
        <translation>par inválido &quot;%1&quot;: a entrada %2 já está ligada ao pino %3</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>--port needs a device such as /dev/parport0, not &quot;%1&quot;</source>
        <translation>--port precisa de um dispositivo como /dev/parport0, não &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--direct needs the port instructions of x86 processors, which this build for %1 does not have; without it the port is used through ppdev</source>
        <translation>--direct precisa das instruções de porta dos processadores x86, que esta compilação para %1 não tem; sem ele a porta é usada pelo ppdev</translation>
    </message>
    <message>
        <source>--direct uses the port at 0x378 and takes no --port</source>
        <translation>--direct usa a porta em 0x378 e não aceita --port</translation>
    </message>
    <message>
        <source>--port needs a device, such as /dev/parport0</source>
        <translation>--port precisa de um dispositivo, como /dev/parport0</translation>
    </message>
    <message>
        <source>use this port; by default the port at 0x378, or the
only one</source>
        <translation>usa esta porta; por padrão a porta em 0x378, ou a
única que houver</translation>
    </message>
    <message>
        <source>list the parallel ports with device, base address and
bus</source>
        <translation>lista as portas paralelas com dispositivo, endereço base
e barramento</translation>
    </message>
    <message>
        <source>write the port at 0x378 with port instructions instead
of ppdev, for kernels without ppdev (x86 only; needs
CAP_SYS_RAWIO, see tester-paralela-habilitar-porta)</source>
        <translation>escreve na porta em 0x378 com instruções de porta em vez
do ppdev, para kernels sem ppdev (só x86; precisa de
CAP_SYS_RAWIO, veja tester-paralela-habilitar-porta)</translation>
    </message>
    <message>
        <source>show the DB-25 connector beside the window: the twelve
outputs as the port&apos;s registers read back, the five
status inputs live, and which outputs do not follow
their register</source>
        <translation>mostra o conector DB-25 ao lado da janela: as doze
saídas como os registradores da porta são lidos de
volta, as cinco entradas de estado ao vivo, e quais
saídas não seguem o seu registrador</translation>
    </message>
    <message>
        <source>--trace needs a file name (- for standard output)</source>
        <translation>--trace precisa de um nome de arquivo (- para a saída padrão)</translation>
    </message>
    <message>
        <source>write every port access of the window to FILE as it
happens, one line each: &quot;out 0x037a 0x0b0b&quot; (address,
word written) or &quot;in 0x0378 0x00ff&quot; (address, word
read), and in the simulator each input switched:
&quot;switch pin10_nAck 0&quot; (pin, level); - is standard output</source>
        <translation>grava cada acesso da janela à porta em FILE assim que
acontece, uma linha cada: &quot;out 0x037a 0x0b0b&quot; (endereço,
palavra escrita) ou &quot;in 0x0378 0x00ff&quot; (endereço,
palavra lida), e no simulador cada entrada alternada:
&quot;switch pin10_nAck 0&quot; (pino, nível); - é a saída padrão</translation>
    </message>
    <message>
        <source>--vcd needs a file name (- for standard output)</source>
        <translation>--vcd precisa de um nome de arquivo (- para a saída padrão)</translation>
    </message>
    <message>
        <source>record the twelve outputs and the five status inputs to
FILE as a Value Change Dump (IEEE 1364, microseconds
since start) for GTKWave, PulseView or sigrok-cli -I
vcd, as it happens; - is standard output</source>
        <translation>grava as doze saídas e as cinco entradas de estado em
FILE como Value Change Dump (IEEE 1364, microssegundos
desde o início) para GTKWave, PulseView ou sigrok-cli
-I vcd, assim que acontece; - é a saída padrão</translation>
    </message>
    <message>
        <source>show this help</source>
        <translation>mostra esta ajuda</translation>
    </message>
    <message>
        <source>show the version</source>
        <translation>mostra a versão</translation>
    </message>
    <message>
        <source>unknown option: %1</source>
        <translation>opção desconhecida: %1</translation>
    </message>
    <message>
        <source>--trace and --vcd cannot both write to standard output</source>
        <translation>--trace e --vcd não podem ambos escrever na saída padrão</translation>
    </message>
    <message>
        <source>--self-test opens no window and takes no --pins</source>
        <translation>--self-test não abre janela e não aceita --pins</translation>
    </message>
    <message>
        <source>--self-test needs a plug: norton, checkit or output-input pairs such as 2-15,3-13</source>
        <translation>--self-test precisa de um plugue: norton, checkit ou pares saída-entrada como 2-15,3-13</translation>
    </message>
    <message>
        <source>test the port with a loopback plug, without opening the
window: norton (2-15,3-13,4-12,5-10,6-11), checkit
(1-13,14-12,16-10,17-11,2-15) or the plug&apos;s own
output-input pairs, such as 2-15,3-13; prints one line
per connection and a verdict</source>
        <translation>testa a porta com um plugue de loopback, sem abrir a
janela: norton (2-15,3-13,4-12,5-10,6-11), checkit
(1-13,14-12,16-10,17-11,2-15) ou os próprios pares
saída-entrada do plugue, como 2-15,3-13; imprime uma
linha por ligação e um veredito</translation>
    </message>
    <message>
        <source>--plug needs a plug: norton, checkit or output-input pairs such as 2-15,3-13</source>
        <translation>--plug precisa de um plugue: norton, checkit ou pares saída-entrada como 2-15,3-13</translation>
    </message>
    <message>
        <source>fit the simulated port with a loopback plug, named or
given as for --self-test: its inputs follow the outputs
wired to them</source>
        <translation>encaixa na porta simulada um plugue de loopback, pelo
nome ou dado como em --self-test: suas entradas seguem
as saídas ligadas a elas</translation>
    </message>
    <message>
        <source>--plug-fault needs an input and a fault, such as 13=low</source>
        <translation>--plug-fault precisa de uma entrada e de um defeito, como 13=low</translation>
    </message>
    <message>
        <source>make input PIN (10, 11, 12, 13, 15) of the plug faulty:
high or low (stuck), open (reads high, as an unconnected
input does) or inverted; may be given again</source>
        <translation>torna defeituosa a entrada PIN (10, 11, 12, 13, 15) do
plugue: high ou low (presa), open (lê alto, como uma
entrada desligada) ou inverted; pode ser repetida</translation>
    </message>
    <message>
        <source>the process&apos;s capabilities could not be given up</source>
        <translation>as capacidades do processo não puderam ser abandonadas</translation>
    </message>
    <message>
        <source>the window was closed and every recording is complete</source>
        <translation>a janela foi fechada e todas as gravações estão completas</translation>
    </message>
    <message>
        <source>every connection of --self-test followed</source>
        <translation>todas as ligações de --self-test seguiram</translation>
    </message>
    <message>
        <source>standard output could not be written</source>
        <translation>a saída padrão não pôde ser escrita</translation>
    </message>
    <message>
        <source>a connection of --self-test failed, or no plug was found</source>
        <translation>uma ligação de --self-test falhou, ou nenhum plugue foi encontrado</translation>
    </message>
    <message>
        <source>the command line was refused (an unknown plug or a bad pair included) or an output file could not be opened</source>
        <translation>a linha de comando foi recusada (inclusive um plugue desconhecido ou um par inválido) ou um arquivo de saída não pôde ser aberto</translation>
    </message>
    <message>
        <source>a recording stopped before the end (said on standard error)</source>
        <translation>uma gravação parou antes do fim (dito na saída de erro padrão)</translation>
    </message>
    <message>
        <source>--self-test could not use the port (the reason and the remedy on standard error)</source>
        <translation>--self-test não pôde usar a porta (o motivo e a solução na saída de erro padrão)</translation>
    </message>
    <message>
        <source>ended by signal N, every recording complete:</source>
        <translation>encerrado pelo sinal N, todas as gravações completas:</translation>
    </message>
    <message>
        <source>and</source>
        <translation>e</translation>
    </message>
    <message>
        <source>Qt&apos;s own command-line options are accepted too and left to Qt: %1. Qt&apos;s settings in the environment (QT_QPA_PLATFORM and others) count as well.</source>
        <translation>As opções de linha de comando do próprio Qt também são aceitas e deixadas ao Qt: %1. As configurações do Qt no ambiente (QT_QPA_PLATFORM e outras) também valem.</translation>
    </message>
    <message>
        <source>Exit status:</source>
        <translation>Código de saída:</translation>
    </message>
    <message>
        <source>%1; or %2 printed</source>
        <translation>%1; ou %2 imprimiu</translation>
    </message>
    <message>
        <source>or</source>
        <translation>ou</translation>
    </message>
    <message>
        <source>%1, or %2</source>
        <translation>%1, ou %2</translation>
    </message>
    <message>
        <source>%1; or %2</source>
        <translation>%1; ou %2</translation>
    </message>
</context>
<context>
    <name>OutputFile</name>
    <message>
        <source>standard output</source>
        <translation>saída padrão</translation>
    </message>
    <message>
        <source>its reader fell more than %1 bytes behind</source>
        <translation>seu leitor ficou mais de %1 bytes para trás</translation>
    </message>
    <message>
        <source>the file was removed</source>
        <translation>o arquivo foi removido</translation>
    </message>
    <message>
        <source>%1 to %2 stopped: %3</source>
        <translation>%1 em %2 parou: %3</translation>
    </message>
    <message>
        <source>no reader opened it</source>
        <translation>nenhum leitor o abriu</translation>
    </message>
    <message>
        <source>its reader did not take the last %1 bytes</source>
        <translation>seu leitor não recebeu os últimos %1 bytes</translation>
    </message>
    <message>
        <source>the trace</source>
        <translation>o rastro</translation>
    </message>
    <message>
        <source>the waveform</source>
        <translation>a forma de onda</translation>
    </message>
    <message>
        <source>cannot write %1 to %2: %3</source>
        <translation>não é possível gravar %1 em %2: %3</translation>
    </message>
    <message>
        <source>%1 to %2: waiting up to %3 s for its reader to take the last %4 bytes</source>
        <translation>%1 em %2: esperando até %3 s que o leitor receba os últimos %4 bytes</translation>
    </message>
</context>
<context>
    <name>PinLevels</name>
    <message>
        <source>Nothing has been read from the port yet.</source>
        <translation>Nada foi lido da porta ainda.</translation>
    </message>
    <message>
        <source>The port could not be read: nothing has been read from it yet.</source>
        <translation>A porta não pôde ser lida: nada foi lido dela ainda.</translation>
    </message>
    <message>
        <source>The port could not be read: the levels are the last known ones.</source>
        <translation>A porta não pôde ser lida: os níveis são os últimos conhecidos.</translation>
    </message>
    <message>
        <source>port in input mode?</source>
        <translation>porta em modo de entrada?</translation>
    </message>
    <message>
        <source>another program is using the port?</source>
        <translation>outro programa está usando a porta?</translation>
    </message>
    <message>
        <source>no port, or one used by another program?</source>
        <translation>porta inexistente ou usada por outro programa?</translation>
    </message>
    <message>
        <source>%1 does not follow its register: %2</source>
        <translation>%1 não segue o registrador: %2</translation>
    </message>
    <message>
        <source>%1 do not follow their register: %2</source>
        <translation>%1 não seguem o registrador: %2</translation>
    </message>
    <message>
        <source>Pins %1 show what was written (dashed ring): through ppdev the control register reads back the driver&apos;s copy, not the port. Only a loopback plug (the self-test) proves that they move.</source>
        <translation>Os pinos %1 mostram o que foi escrito (anel tracejado): pelo ppdev, o registrador de controle é lido da cópia do driver, não da porta. Só um plugue de loopback (o autoteste) prova que eles se movem.</translation>
    </message>
    <message>
        <source>Pins %1 show what was written (dashed ring): the port cannot read them back. Only a loopback plug (the self-test) proves that they move.</source>
        <translation>Os pinos %1 mostram o que foi escrito (anel tracejado): a porta não consegue lê-los de volta. Só um plugue de loopback (o autoteste) prova que eles se movem.</translation>
    </message>
    <message>
        <source>Status 0x379 = %1 (pin %2)</source>
        <translation>Status 0x379 = %1 (pino %2)</translation>
    </message>
    <message>
        <source>Data 0x378 = %1 (pin %2)</source>
        <translation>Dados 0x378 = %1 (pino %2)</translation>
    </message>
</context>
<context>
    <name>PinView</name>
    <message>
        <source>DB-25 connector</source>
        <translation>Conector DB-25</translation>
    </message>
    <message>
        <source>Loopback &amp;plug:</source>
        <translation>&amp;Plugue de loopback:</translation>
    </message>
    <message>
        <source>norton, checkit, or the plug&apos;s own output-input pairs, such as 2-15,3-13</source>
        <translation>norton, checkit, ou os próprios pares saída-entrada do plugue, como 2-15,3-13</translation>
    </message>
    <message>
        <source>Loopback plug</source>
        <translation>Plugue de loopback</translation>
    </message>
    <message>
        <source>&amp;Run self-test</source>
        <translation>&amp;Executar autoteste</translation>
    </message>
    <message>
        <source>Walks a one and a zero over the plug&apos;s outputs and checks that each input follows; the port is put back afterwards</source>
        <translation>Passa um um e um zero pelas saídas do plugue e verifica que cada entrada segue; depois a porta volta ao que era</translation>
    </message>
    <message>
        <source>The registers as the port reads them, each bit from bit 7 down beside its pin. Busy (pin 11) reads 0 while the pin is high.</source>
        <translation>Os registradores como a porta os lê, cada bit, do bit 7 para baixo, ao lado do seu pino. Busy (pino 11) é lido como 0 enquanto o pino está em nível alto.</translation>
    </message>
    <message>
        <source>F2 shows the window &quot;DB-25 connector&quot; again after it was closed.</source>
        <translation>F2 mostra de novo a janela &quot;Conector DB-25&quot; depois de fechada.</translation>
    </message>
    <message>
        <source>Closed, this window comes back with F2 on the tester window.</source>
        <translation>Fechada, esta janela volta com F2 na janela do testador.</translation>
    </message>
</context>
<context>
    <name>PlugFault</name>
    <message>
        <source>bad plug fault &quot;%1&quot;: give an input pin (10, 11, 12, 13 or 15), =, and high, low, open or inverted, such as 13=low</source>
        <translation>defeito de plugue inválido &quot;%1&quot;: indique um pino de entrada (10, 11, 12, 13 ou 15), = e high, low, open ou inverted, como 13=low</translation>
    </message>
</context>
<context>
    <name>PortAdvice</name>
    <message>
        <source>Direct port access (--direct) was refused: %1 Start without --direct to use the port through ppdev.</source>
        <translation>O acesso direto à porta (--direct) foi recusado: %1 Inicie o programa sem --direct para usar a porta pelo ppdev.</translation>
    </message>
    <message>
        <source>No parallel port was found: the kernel lists none in /proc/sys/dev/parport. Enable the motherboard&apos;s parallel port in the firmware set-up (BIOS or UEFI), fit a PCIe parallel port card or use the simulator, tester-paralela-sim.</source>
        <translation>Nenhuma porta paralela foi encontrada: o kernel não lista nenhuma em /proc/sys/dev/parport. Ative a porta paralela da placa-mãe na configuração do firmware (BIOS ou UEFI), instale uma placa PCIe com porta paralela ou use o simulador, tester-paralela-sim.</translation>
    </message>
    <message>
        <source>%1 is a USB printer cable: it only sends data to a printer and cannot drive single pins.</source>
        <translation>%1 é um cabo de impressora USB: ele só envia dados para uma impressora e não controla pinos isolados.</translation>
    </message>
    <message>
        <source>%1 are USB printer cables: they only send data to a printer and cannot drive single pins.</source>
        <translation>%1 são cabos de impressora USB: eles só enviam dados para uma impressora e não controlam pinos isolados.</translation>
    </message>
    <message>
        <source>The port exists but %1 does not: the ppdev driver is not loaded. Load it with: sudo modprobe ppdev</source>
        <translation>A porta existe, mas %1 não: o driver ppdev não está carregado. Carregue-o com: sudo modprobe ppdev</translation>
    </message>
    <message>
        <source>There is no port %1. tester-paralela --list-ports lists the ports of this computer.</source>
        <translation>A porta %1 não existe. tester-paralela --list-ports mostra as portas deste computador.</translation>
    </message>
    <message>
        <source>There are several parallel ports (%1) and none at 0x378. Choose one with --port, for example: tester-paralela --port %2 (tester-paralela --list-ports lists them all).</source>
        <translation>Há várias portas paralelas (%1) e nenhuma em 0x378. Escolha uma com --port, por exemplo: tester-paralela --port %2 (tester-paralela --list-ports mostra todas).</translation>
    </message>
    <message>
        <source>Permission denied opening %1. Your user is already in the group lp, but this login started before that: log out and log in again.</source>
        <translation>Permissão negada para abrir %1. Seu usuário já está no grupo lp, mas esta sessão começou antes disso: saia da sessão e entre de novo.</translation>
    </message>
    <message>
        <source>Permission denied opening %1. Add your user to the group lp with: sudo adduser $USER lp, then log out and log in again.</source>
        <translation>Permissão negada para abrir %1. Adicione seu usuário ao grupo lp com: sudo adduser $USER lp, e depois saia da sessão e entre de novo.</translation>
    </message>
    <message>
        <source>The port %1 is busy: another program or driver is using it. Close it and try again.</source>
        <translation>A porta %1 está ocupada: outro programa ou driver a está usando. Feche-o e tente de novo.</translation>
    </message>
    <message>
        <source>Could not use the port %1: %2.</source>
        <translation>Não foi possível usar a porta %1: %2.</translation>
    </message>
    <message>
        <source>this kernel was built without port permissions (ioperm).</source>
        <translation>este kernel foi compilado sem permissões de porta (ioperm).</translation>
    </message>
    <message>
        <source>the kernel is in lockdown mode (%1), as under UEFI Secure Boot, and refuses port instructions even to root.</source>
        <translation>o kernel está em modo lockdown (%1), como acontece com o UEFI Secure Boot, e recusa instruções de porta até para o root.</translation>
    </message>
    <message>
        <source>the program lacks the CAP_SYS_RAWIO capability.</source>
        <translation>o programa não tem a capacidade CAP_SYS_RAWIO.</translation>
    </message>
    <message>
        <source>To allow --direct to the members of the group lp: sudo tester-paralela-habilitar-porta</source>
        <translation>Para permitir --direct aos membros do grupo lp: sudo tester-paralela-habilitar-porta</translation>
    </message>
    <message>
        <source>The usblp driver only passes a byte stream on to the printer. The USB adapters that can set pins one by one are those that the kernel makes a /dev/parportN of: USS-720 (driver uss720) and MCS7715 (driver mos7720).</source>
        <translation>O driver usblp só repassa um fluxo de bytes à impressora. Os adaptadores USB que controlam os pinos um a um são aqueles dos quais o kernel faz um /dev/parportN: USS-720 (driver uss720) e MCS7715 (driver mos7720).</translation>
    </message>
    <message>
        <source>%1 is held by the driver %2, which must let it go first: echo %1 | sudo tee /sys/bus/pci/drivers/%2/unbind</source>
        <translation>%1 está com o driver %2, que precisa soltá-la antes: echo %1 | sudo tee /sys/bus/pci/drivers/%2/unbind</translation>
    </message>
    <message>
        <source>No parallel port was found, but the PCI bus has a parallel port card that no parport driver has taken: %1.</source>
        <translation>Nenhuma porta paralela foi encontrada, mas o barramento PCI tem uma placa de porta paralela que nenhum driver parport assumiu: %1.</translation>
    </message>
    <message>
        <source>Load the driver with: sudo modprobe parport_pc. If no /dev/parportN appears, the driver does not know the card: give it the card&apos;s numbers with: %1</source>
        <translation>Carregue o driver com: sudo modprobe parport_pc. Se nenhum /dev/parportN aparecer, o driver não conhece a placa: informe a ele os números da placa com: %1</translation>
    </message>
</context>
<context>
    <name>PortChoice</name>
    <message>
        <source>(no device: sudo modprobe ppdev)</source>
        <translation>(sem dispositivo: sudo modprobe ppdev)</translation>
    </message>
    <message>
        <source>using %1 at %2 in place of 0x378</source>
        <translation>usando %1 em %2 no lugar de 0x378</translation>
    </message>
    <message>
        <source>no address</source>
        <translation>sem endereço</translation>
    </message>
    <message>
        <source>SPP</source>
        <translation>SPP</translation>
    </message>
    <message>
        <source>PS/2 bidirectional</source>
        <translation>PS/2 bidirecional</translation>
    </message>
    <message>
        <source>EPP</source>
        <translation>EPP</translation>
    </message>
    <message>
        <source>ECP</source>
        <translation>ECP</translation>
    </message>
    <message>
        <source>DMA</source>
        <translation>DMA</translation>
    </message>
</context>
<context>
    <name>Programmer</name>
    <message>
        <source>Could not start &quot;%1&quot;: %2</source>
        <translation>Não foi possível iniciar &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>it is a Windows program and Wine was not found (to run it: sudo apt install wine)</source>
        <translation>é um programa do Windows e o Wine não foi encontrado (para executá-lo: sudo apt install wine)</translation>
    </message>
</context>
<context>
    <name>SelfTestReport</name>
    <message>
        <source>pin %1 (%2)</source>
        <translation>pino %1 (%2)</translation>
    </message>
    <message>
        <source>pin %1</source>
        <translation>pino %1</translation>
    </message>
    <message>
        <source>follows</source>
        <translation>segue</translation>
    </message>
    <message>
        <source>stuck high</source>
        <translation>preso em alto</translation>
    </message>
    <message>
        <source>stuck low</source>
        <translation>preso em baixo</translation>
    </message>
    <message>
        <source>follows %1 instead: miswired or shorted</source>
        <translation>segue %1 em vez disso: ligação errada ou curto-circuito</translation>
    </message>
    <message>
        <source>follows inverted</source>
        <translation>segue invertido</translation>
    </message>
    <message>
        <source>unsteady: its reads differ (a loose wire or a floating input)</source>
        <translation>instável: suas leituras diferem (um fio solto ou uma entrada flutuante)</translation>
    </message>
    <message>
        <source>moves, but follows no output of the plug</source>
        <translation>muda, mas não segue nenhuma saída do plugue</translation>
    </message>
    <message>
        <source>%1 → %2: %3</source>
        <translation>%1 → %2: %3</translation>
    </message>
    <message>
        <source>not tested by this plug: pins %1</source>
        <translation>não testados por este plugue: pinos %1</translation>
    </message>
    <message>
        <source>no plug found: no input follows any output (is the %1 plug fitted?)</source>
        <translation>nenhum plugue encontrado: nenhuma entrada segue nenhuma saída (o plugue %1 está encaixado?)</translation>
    </message>
    <message>
        <source>passed: all %1 connections follow</source>
        <translation>aprovado: todas as %1 ligações seguem</translation>
    </message>
    <message>
        <source>FAILED: %1 of %2 connections do not follow</source>
        <translation>FALHOU: %1 de %2 ligações não seguem</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Tests a PC&apos;s parallel port with LEDs wired to its pins.</source>
        <translation>Testa a porta paralela de um PC com LEDs ligados aos seus pinos.</translation>
    </message>
    <message>
        <source>The port is reached through ppdev (/dev/parportN), which the members of the
group lp may use: sudo adduser $USER lp, then log in again. The tester&apos;s
recordings hold the port&apos;s registers as read back after every write.

</source>
        <translation>A porta é acessada pelo ppdev (/dev/parportN), que os membros do grupo lp
podem usar: sudo adduser $USER lp, e depois entre na sessão de novo. As
gravações do testador guardam os registradores da porta como lidos de volta
após cada escrita.

</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos;.</source>
        <translation>Tente &apos;%1 --help&apos;.</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>Uso: %1</translation>
    </message>
    <message>
        <source>Writing a recording never holds up the window: what a slow reader has not
taken waits in memory. A FIFO is written once its reader opens it. The first
write that fails (a full disk, a reader gone, the file removed) stops that
recording and is said on standard error. SIGTERM, SIGINT and SIGHUP close the
window as &quot;Sair&quot; does, open message boxes included, and the recordings get
their end.

</source>
        <translation>Gravar nunca atrasa a janela: o que um leitor lento ainda não recebeu espera na
memória. Um FIFO é escrito assim que seu leitor o abre. A primeira escrita que
falha (disco cheio, leitor que foi embora, arquivo removido) para aquela
gravação e é dita na saída de erro padrão. SIGTERM, SIGINT e SIGHUP fecham a
janela como &quot;Sair&quot; faz, inclusive as caixas de mensagem abertas, e as gravações
recebem o seu fim.

</translation>
    </message>
    <message>
        <source>The parallel port tester on a simulated port at 0x378, with a window that shows
the DB-25 connector&apos;s pins and their timeline over the last 10 seconds. A click
on a status input (pins 10, 11, 12, 13, 15) switches it high or low, unless a
plug drives it.</source>
        <translation>O testador de porta paralela sobre uma porta simulada em 0x378, com uma janela
que mostra os pinos do conector DB-25 e sua linha do tempo nos últimos 10
segundos. Um clique em uma entrada de estado (pinos 10, 11, 12, 13, 15) a
alterna entre alta e baixa, a menos que um plugue a controle.</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>no such file or directory</source>
        <translation>arquivo ou diretório inexistente</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permissão negada</translation>
    </message>
    <message>
        <source>device or resource busy</source>
        <translation>dispositivo ou recurso ocupado</translation>
    </message>
    <message>
        <source>no such device</source>
        <translation>dispositivo inexistente</translation>
    </message>
    <message>
        <source>no space left on device</source>
        <translation>não há espaço livre no dispositivo</translation>
    </message>
    <message>
        <source>broken pipe: the reader closed the other end</source>
        <translation>pipe quebrado: o leitor fechou o outro lado</translation>
    </message>
    <message>
        <source>input/output error</source>
        <translation>erro de entrada e saída</translation>
    </message>
</context>
<context>
    <name>ThhALed</name>
    <message>
        <source>on</source>
        <translation>aceso</translation>
    </message>
    <message>
        <source>off</source>
        <translation>apagado</translation>
    </message>
</context>
<context>
    <name>TimelineWidget</name>
    <message>
        <source>Outputs&apos; timeline: last %1 s</source>
        <translation>Linha do tempo das saídas: últimos %1 s</translation>
    </message>
    <message>
        <source>now</source>
        <translation>agora</translation>
    </message>
</context>
<context>
    <name>WindowSelfTest</name>
    <message>
        <source>The self-test cannot run while the running light is on: stop the effect first.</source>
        <translation>O autoteste não pode rodar enquanto a luz corrida está ligada: pare o efeito primeiro.</translation>
    </message>
    <message>
        <source>The self-test cannot run: the port refused access.</source>
        <translation>O autoteste não pode rodar: a porta recusou o acesso.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>cannot start the launcher of programs: %1; stopping</source>
        <translation>não é possível iniciar o lançador de programas: %1; parando</translation>
    </message>
    <message>
        <source>cannot give up the process&apos;s capabilities: %1; stopping</source>
        <translation>não é possível abandonar as capacidades do processo: %1; parando</translation>
    </message>
    <message>
        <source>cannot forbid starting programs with the port grant: %1; stopping</source>
        <translation>não é possível proibir iniciar programas com a permissão da porta: %1; parando</translation>
    </message>
    <message>
        <source>the port refused access</source>
        <translation>a porta recusou o acesso</translation>
    </message>
</context>
</TS>
